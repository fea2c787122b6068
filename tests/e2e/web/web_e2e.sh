#!/usr/bin/env bash
# The web page in headless Chromium (web_e2e.mjs): web_e2e.sh PAGE_DIR PALETTE_SHOW.
# Skips (status 77) when the page was not built (PAGE_DIR empty: no emscripten) or a tool it
# needs is missing, saying which.
set -euo pipefail

page_dir=$1
program=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../common.sh
. "$here/../common.sh"

[ -n "$page_dir" ] || skip web_e2e "the page was not built: ${PALETTE_SHOW_PAGE_NOT_BUILT:-emscripten is not installed (apt-get install emscripten; then configure again)}"
[ -f "$page_dir/palette-show.wasm" ] || skip web_e2e "no page in $page_dir"
command -v node >/dev/null || skip web_e2e "node is not installed (apt-get install nodejs)"
[ -n "${CHROMIUM:-}" ] || command -v chromium >/dev/null || command -v chromium-browser >/dev/null \
	|| skip web_e2e "no chromium on PATH (apt-get install chromium)"
[ -d "$here/node_modules/playwright-core" ] \
	|| skip web_e2e "playwright-core is not installed (apt-get install npm; npm ci --prefix $here)"

exec node "$here/web_e2e.mjs" "$page_dir" "$program"
