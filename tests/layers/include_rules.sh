#!/usr/bin/env bash
# The layers of src/ as their include lines show them:
#   the system (show, palette, display, draw) includes only itself and the boundary
#   (platform/pc.h);
#   the machine includes neither the system nor a front end (nor what starts the program);
#   a front end includes neither the system nor the boundary, except the composition roots
#   that start the program (the page's browser_page.cpp; src/app is one of its own).
# Every violation is printed as FILE:LINE: the line, and why; the status is 1 if there is any.
#
#   include_rules.sh SRC_DIR      check a source tree
#   include_rules.sh --self-test  check that a tree with one bad include of each kind fails
set -euo pipefail

check() {
	local src=$1 bad=0 file rel layer line number target why
	while IFS= read -r file; do
		rel=${file#"$src"/}
		layer=${rel%%/*}
		while IFS=: read -r number line; do
			target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$line")
			[ -n "$target" ] || continue
			why=""
			case $layer in
			show | palette | display | draw)
				case $target in
				show/* | palette/* | display/* | draw/* | platform/pc.h) ;;
				*) why="the system includes only itself and the boundary (platform/pc.h)" ;;
				esac
				;;
			machine)
				case $target in
				show/* | palette/* | display/* | draw/*) why="the machine does not include the system" ;;
				frontends/* | app/* | self_check/* | dos/*) why="the machine does not include a front end" ;;
				esac
				;;
			frontends)
				case $target in
				show/* | palette/* | display/* | draw/* | self_check/*)
					[ "$rel" = frontends/web/browser_page.cpp ] || why="a front end does not include the system"
					;;
				platform/*) why="a front end does not include the boundary" ;;
				app/* | dos/*) why="a front end does not include what starts the program" ;;
				esac
				;;
			esac
			if [ -n "$why" ]; then
				echo "$rel:$number: $line: $why"
				bad=1
			fi
		done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
	done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
	return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
	tree=$(mktemp -d)
	trap 'rm -rf "$tree"' EXIT
	mkdir -p "$tree"/show "$tree"/machine "$tree"/frontends/window "$tree"/frontends/web "$tree"/platform
	printf '#include "show/main.h"\n#include "platform/pc.h"\n#include <vector>\n' >"$tree/show/good.cpp"
	printf '#include "machine/machine.h"\n#include "platform/pc.h"\n' >"$tree/machine/good.cpp"
	printf '#include "show/main.h"\n#include "frontends/web/page.h"\n' >"$tree/frontends/web/browser_page.cpp"
	check "$tree" >/dev/null || { echo "include rules: a good tree was refused" >&2; exit 1; }
	printf '#include "machine/machine.h"\n' >"$tree/show/bad.cpp"
	printf '#include "palette/palette.h"\n#include "frontends/common/pacer.h"\n' >"$tree/machine/bad.h"
	printf '#include "show/main.h"\n#include "platform/pc.h"\n' >"$tree/frontends/window/bad.cpp"
	status=0
	out=$(check "$tree") || status=$?
	[ "$status" = 1 ] || { echo "include rules: bad includes were let through" >&2; exit 1; }
	[ "$(wc -l <<<"$out")" = 5 ] || { echo "include rules: not every bad include was found:" >&2; echo "$out" >&2; exit 1; }
	echo "include rules: self-test passed"
	exit 0
fi

src=${1:?usage: include_rules.sh SRC_DIR | --self-test}
if check "$src"; then
	echo "include rules: passed"
else
	exit 1
fi
