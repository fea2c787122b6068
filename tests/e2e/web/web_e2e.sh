#!/usr/bin/env bash
# The web page in headless Chromium (web_e2e.mjs): web_e2e.sh PAGE_DIR PALETTE_SHOW.
# Skips (status 77) when the page is not built or a tool it needs is missing.
set -euo pipefail

page_dir=$1
program=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
	echo "web_e2e: skipped: $*" >&2
	exit 77
}

[ -f "$page_dir/palette-show.wasm" ] || skip "no page in $page_dir (cmake --workflow --preset web builds it)"
command -v node >/dev/null || skip "node is not installed"
[ -n "${CHROMIUM:-}" ] || command -v chromium >/dev/null || command -v chromium-browser >/dev/null \
	|| skip "no chromium on PATH"
[ -d "$here/node_modules/playwright-core" ] || skip "playwright-core is not installed (npm ci in $here)"

exec node "$here/web_e2e.mjs" "$page_dir" "$program"
