#!/usr/bin/env bash
# Checks the installed files that describe the program against the program itself: the manual
# page and the bash completion must list exactly the options that --help lists (names and the
# forms of their values), the manual page must read cleanly, and the menu entry and the
# software centres' metainfo must be valid.
#
#   check_files.sh PALETTE-SHOW MANUAL-PAGE PACKAGING-DIR METAINFO
set -euo pipefail
program=$1
manual=$2
packaging=$3
metainfo=$4

failed=0
fail() {
	echo "FAIL: $*" >&2
	failed=1
}

# The options of --help: lines that begin with an option, its value form after one space, and
# then two spaces or the end (continuation lines that mention an option do not).
help_options=$("$program" --help | sed -nE 's/^ +(--[a-z0-9-]+)( [^ ]+)?( {2,}.*)?$/\1\2/p' | sort)
[ -n "$help_options" ] || fail "no options found in --help"

# The options of the manual page: in its OPTIONS section, the line after each .TP, a .B or .BI
# whose arguments, quotes removed and joined, are the option and its value form.
man_options=$(awk '
	/^\.SH / { in_options = ($2 == "OPTIONS") }
	in_options && after_tp && /^\.BI? \\-\\-/ {
		line = substr($0, index($0, " ") + 1)
		text = ""; quoted = 0
		for (i = 1; i <= length(line); i++) {
			c = substr(line, i, 1)
			if (c == "\"") { quoted = !quoted; continue }
			if (c == " " && !quoted) continue
			text = text c
		}
		gsub(/\\-/, "-", text)
		print text
	}
	{ after_tp = ($0 == ".TP") }
' "$manual" | sort)

if [ "$help_options" != "$man_options" ]; then
	fail "the manual page's options differ from --help's (< --help, > manual page):"
	diff <(echo "$help_options") <(echo "$man_options") >&2 || true
fi

# The completion's answer to "--", in a shell where the helpers of bash-completion that it
# calls are stand-ins: the option list is what is checked here, the real helpers in an
# installed system.
completion_options=$(bash -c '
	_init_completion() {
		cur=${COMP_WORDS[COMP_CWORD]}
		prev=${COMP_WORDS[COMP_CWORD - 1]}
		words=("${COMP_WORDS[@]}")
		cword=$COMP_CWORD
		split=false
	}
	compopt() { :; }
	complete() { :; }
	source "$1"
	COMP_WORDS=(palette-show --)
	COMP_CWORD=1
	_palette_show
	printf "%s\n" "${COMPREPLY[@]}"
' bash "$packaging/palette-show.bash-completion" | sort)
help_names=$(echo "$help_options" | cut -d' ' -f1)
if [ "$help_names" != "$completion_options" ]; then
	fail "the completion's options differ from --help's (< --help, > completion):"
	diff <(echo "$help_names") <(echo "$completion_options") >&2 || true
fi

# The version in the manual page's footer is the program's.
version=$("$program" --version | awk '{ print $2 }')
grep -q "^\.TH PALETTE-SHOW 6 [0-9-]* \"palette-show $version\"" "$manual" ||
	fail "the manual page's title line does not name version $version"

# man's own warnings and lexgrog's reading of the name, where man-db is installed.
if command -v man >/dev/null && command -v lexgrog >/dev/null; then
	warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
	[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"
	lexgrog "$manual" | grep -q ': "palette-show - ' || fail "lexgrog cannot read the manual page's name"
else
	echo "man-db is not installed: the manual page's formatting is not checked"
fi

if command -v desktop-file-validate >/dev/null; then
	desktop-file-validate "$packaging/palette-show.desktop" || fail "desktop-file-validate rejects the menu entry"
else
	echo "desktop-file-utils is not installed: the menu entry is not checked"
fi

# The metainfo, as software centres read it: valid, without looking anything up on the
# network, and its newest release the program's version.
if command -v appstreamcli >/dev/null; then
	appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli rejects the metainfo"
else
	echo "appstream is not installed: the metainfo is not validated"
fi
newest=$(sed -n 's/^ *<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the program is $version"

exit $failed
