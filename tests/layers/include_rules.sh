#!/usr/bin/env bash
# The layers of src/ as their include lines show them:
#   the system (show, palette, display, draw) includes only itself and the boundary
#   (platform/pc.h);
#   the machine includes neither the system nor a front end (nor what starts the program);
#   a front end includes neither the system nor the boundary, except the composition roots
#   that start the program (the page's browser_page.cpp; src/app is one of its own);
#   the folders of src/frontends are tiers, each including only itself and the tiers below
#   it: text, outputs, picture, record, session, live, then the front ends (headless,
#   window, terminal, web), none of which includes another.
# Every violation is printed as FILE:LINE: the line, and why; the status is 1 if there is any.
#
#   include_rules.sh SRC_DIR      check a source tree
#   include_rules.sh --self-test  check that a tree with one bad include of each kind fails
set -euo pipefail

# The tier of a folder of src/frontends; the front ends share the top one.
tier() {
	case $1 in
	text) echo 1 ;;
	outputs) echo 2 ;;
	picture) echo 3 ;;
	record) echo 4 ;;
	session) echo 5 ;;
	live) echo 6 ;;
	*) echo 7 ;;
	esac
}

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
				frontends/*/*)
					local from to
					from=${rel#frontends/}
					from=${from%%/*}
					to=${target#frontends/}
					to=${to%%/*}
					if [ "$from" != "$to" ]; then
						if [ "$(tier "$to")" -gt "$(tier "$from")" ]; then
							why="frontends/$from does not include frontends/$to, a tier above it"
						elif [ "$(tier "$to")" = 7 ] && [ "$(tier "$from")" = 7 ]; then
							why="a front end does not include another front end"
						fi
					fi
					;;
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
	mkdir -p "$tree"/show "$tree"/machine "$tree"/frontends/window "$tree"/frontends/web "$tree"/platform \
		"$tree"/frontends/session "$tree"/frontends/live
	printf '#include "show/main.h"\n#include "platform/pc.h"\n#include <vector>\n' >"$tree/show/good.cpp"
	printf '#include "machine/machine.h"\n#include "platform/pc.h"\n' >"$tree/machine/good.cpp"
	printf '#include "show/main.h"\n#include "frontends/web/page.h"\n' >"$tree/frontends/web/browser_page.cpp"
	printf '#include "frontends/session/session.h"\n#include "frontends/text/seconds.h"\n' >"$tree/frontends/live/good.h"
	check "$tree" >/dev/null || { echo "include rules: a good tree was refused" >&2; exit 1; }
	printf '#include "machine/machine.h"\n' >"$tree/show/bad.cpp"
	printf '#include "palette/palette.h"\n#include "frontends/live/pacer.h"\n' >"$tree/machine/bad.h"
	printf '#include "show/main.h"\n#include "platform/pc.h"\n#include "frontends/web/page.h"\n' >"$tree/frontends/window/bad.cpp"
	printf '#include "frontends/live/live_run.h"\n' >"$tree/frontends/session/bad.h"
	status=0
	out=$(check "$tree") || status=$?
	[ "$status" = 1 ] || { echo "include rules: bad includes were let through" >&2; exit 1; }
	[ "$(wc -l <<<"$out")" = 7 ] || { echo "include rules: not every bad include was found:" >&2; echo "$out" >&2; exit 1; }
	echo "include rules: self-test passed"
	exit 0
fi

src=${1:?usage: include_rules.sh SRC_DIR | --self-test}
if check "$src"; then
	echo "include rules: passed"
else
	exit 1
fi
