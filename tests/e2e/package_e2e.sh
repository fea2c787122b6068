#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it: built from the sources, checked by
# lintian, installed with apt (which resolves its dependencies), used from outside the source
# tree (the program, the manual page, the menu entry and its window, the shell completion),
# then removed with --purge, after which no file of it is left where it installed files.
#
# It installs and removes a package, so it runs as root, and only on a machine where no
# palette-show package and none of the package's files are present; it removes again what it
# installed, dependencies included, however it ends.
#
#   tests/e2e/package_e2e.sh            (as root, from anywhere)
#   tests/e2e/package_e2e.sh --ctest    (as the test package_e2e: it also needs
#                                        PALETTE_SHOW_PACKAGE_E2E=1, the machine's leave to
#                                        have a package installed and removed, or it skips)
#
# A machine it may not change (not root, or not given leave) is a skip even with
# PALETTE_SHOW_E2E_REQUIRED=1, which CI sets: CI runs as root and gives leave. A tool missing
# or a palette-show package present is a failure there.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
app=""
xvfb=""
installed=0
packages_before="$work/packages-before"

fail() {
	echo "package e2e: $*" >&2
	declare -F describe_app >/dev/null && describe_app
	[ -f "$work/stderr" ] && sed 's/^/  palette-show: /' "$work/stderr" >&2
	declare -F describe_xvfb >/dev/null && describe_xvfb
	exit 1
}

# Installed packages, one name a line.
installed_packages() {
	dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 != "un" { print $2 }' | sort
}

# Everything under the folders the package installs into, and dpkg's own files for it. The
# caches that the icon and menu triggers rewrite are theirs, not the package's.
installed_tree() {
	local folder
	for folder in /usr/bin /usr/share/applications /usr/share/bash-completion/completions /usr/share/doc \
		/usr/share/icons/hicolor /usr/share/lintian/overrides /usr/share/man/man6 /usr/share/metainfo \
		/usr/share/palette-show /usr/lib/*/palette-show; do
		[ ! -e "$folder" ] || find "$folder"
	done | grep -v -e '/icon-theme\.cache$' -e '/mimeinfo\.cache$' | sort
	find /var/lib/dpkg/info -name 'palette-show[.:]*' | sort
}

# Removes the package and whatever apt installed along with it.
remove_installed() {
	apt-get remove --purge -y palette-show >"$work/remove.log" 2>&1 || return 1
	local added
	added=$(comm -13 "$packages_before" <(installed_packages))
	if [ -n "$added" ]; then
		# shellcheck disable=SC2086
		apt-get remove --purge -y $added >>"$work/remove.log" 2>&1 || return 1
	fi
}

cleanup() {
	[ -n "$app" ] && kill "$app" 2>/dev/null || true
	[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
	if [ "$installed" = 1 ]; then
		echo "package e2e: removing the package it installed" >&2
		remove_installed || { echo "package e2e: could not remove it:" >&2; cat "$work/remove.log" >&2; }
	fi
	rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "package e2e: a command failed at line $LINENO" >&2' ERR

. "$source_dir/tests/e2e/common.sh"

# Where it may not change the machine, it skips whatever CI asks.
not_here() {
	echo "package e2e: skipped: $*" >&2
	exit 77
}
[ "$(id -u)" = 0 ] || not_here "it installs and removes a package: run it as root"
if [ "${1:-}" = --ctest ] && [ "${PALETTE_SHOW_PACKAGE_E2E:-}" != 1 ]; then
	not_here "it installs and removes a package on this machine: set PALETTE_SHOW_PACKAGE_E2E=1 to let it"
fi
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${db:Status-Abbrev}' palette-show 2>/dev/null | grep -qv '^un'; then
	skip "package e2e" "a palette-show package is installed already: this test installs and purges its own, so it does not run here"
fi
for tool in lintian:lintian man:man-db lexgrog:man-db whatis:man-db desktop-file-validate:desktop-file-utils \
	appstreamcli:appstream Xvfb:xvfb xdpyinfo:x11-utils xprop:x11-utils xdotool:xdotool \
	identify:imagemagick convert:imagemagick compare:imagemagick; do
	command -v "${tool%%:*}" >/dev/null || skip "package e2e" "${tool%%:*} is not installed (apt-get install ${tool#*:})"
done
[ -f /usr/share/bash-completion/bash_completion ] ||
	skip "package e2e" "bash-completion is not installed (apt-get install bash-completion)"

# Build the package, with the web page when emscripten is there to build it and the page's
# sources have been fetched (tools/png_sources.sh: no build fetches them).
with_page=0
if command -v em++ >/dev/null; then
	if (cd "$source_dir" && cmake --workflow --preset web) >"$work/web.log" 2>&1; then
		with_page=1
	elif grep -q "tools/png_sources.sh" "$work/web.log"; then
		echo "package e2e: the package is built without the web page, whose sources are not fetched (tools/png_sources.sh)"
	else
		tail -n 40 "$work/web.log" >&2
		fail "the web page did not build"
	fi
fi
(cd "$source_dir" && cmake --workflow --preset package) >"$work/build.log" 2>&1 ||
	{ tail -n 40 "$work/build.log" >&2; fail "the package did not build"; }
deb=$(ls "$source_dir"/build/package/palette-show_*.deb)
[ "$(echo "$deb" | wc -l)" = 1 ] || fail "more than one package was built: $deb"
version=$(dpkg-deb -f "$deb" Version)
echo "package e2e: built $(basename "$deb")"

# lintian: no errors and no warnings.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
	{ cat "$work/lintian.log" >&2; fail "lintian rejects the package"; }
if grep -v '^running with root privileges' "$work/lintian.log" >"$work/lintian.tags"; then
	sed 's/^/  lintian: /' "$work/lintian.tags"
else
	echo "package e2e: lintian: no tags"
fi
echo "package e2e: depends on $(dpkg-deb -f "$deb" Depends)"

# Only on a machine without palette-show: neither the package nor any file it would install.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$work/files"
while read -r file; do
	[ ! -e "$file" ] || fail "$file exists already: installing the package would replace it"
done <"$work/files"

installed_packages >"$packages_before"
installed_tree >"$work/tree-before"

installed=1
apt-get install -y --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
	{ cat "$work/install.log" >&2; fail "apt-get could not install the package"; }
dpkg-query -W -f='${Version}' palette-show | grep -qx "$version" || fail "dpkg does not list palette-show $version"

# The program, from a folder of its own, nowhere near the sources.
cd "$work"
[ "$(command -v palette-show)" = /usr/bin/palette-show ] || fail "palette-show is not /usr/bin/palette-show on the PATH"
[ "$(palette-show --version)" = "palette-show $version" ] ||
	fail "palette-show --version says '$(palette-show --version)', the package is $version"
status=0
palette-show --headless --keys "Enter@1 Space@3 Space@5 x@8" --screenshot 0.5:opening.png --screenshot 4:fire.png \
	>stdout 2>"$work/stderr" || status=$?
[ "$status" = 120 ] || fail "the headless show ended with status $status, not 120"
grep -q "Have fun" stdout || fail "the headless show printed no opening screen"
[ "$(identify -format '%wx%h' opening.png)" = 720x400 ] || fail "the screenshot of the opening screen is not 720x400"
case $(identify -format '%wx%h' fire.png) in
	320x200 | 320x400 | 640x400) ;;
	*) fail "the screenshot of the fire is not a picture of mode 13h" ;;
esac

# The window's code is the installed module, loaded only for a window: a headless run maps no
# SDL, and a window asked for where SDL finds no display gets as far as SDL's own answer.
LD_DEBUG=files palette-show --headless --keys "Enter@1 x@2" >/dev/null 2>"$work/mapped" || true
! grep -q 'file=libSDL2' "$work/mapped" || fail "the headless run maps SDL"
status=0
DISPLAY=:nowhere SDL_VIDEODRIVER=offscreen palette-show --window >/dev/null 2>"$work/stderr" || status=$?
{ [ "$status" = 2 ] && grep -q "cannot open a window: no display (SDL video driver 'offscreen')" "$work/stderr"; } ||
	fail "the installed window module does not load (status $status: $(cat "$work/stderr"))"

# Its manual page, where man and its index find it.
[ "$(man -w palette-show)" = /usr/share/man/man6/palette-show.6.gz ] || fail "man -w palette-show says '$(man -w palette-show 2>&1)'"
lexgrog /usr/share/man/man6/palette-show.6.gz | grep -q ': "palette-show - ' || fail "lexgrog cannot read the manual page"
whatis palette-show | grep -q '^palette-show (6)' || fail "whatis does not know palette-show"
[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 palette-show 2>&1 >/dev/null)" ] || fail "man warns about the manual page"

# The software centres' entry, valid as they read it, and the menu entry it names.
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") || fail "the package has no metainfo"
[ "$(echo "$metainfo" | wc -l)" = 1 ] || fail "the package has more than one metainfo: $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
app_id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
[ "$metainfo" = "/usr/share/metainfo/$app_id.metainfo.xml" ] || fail "$metainfo is not named for its id $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
	fail "the metainfo does not launch the menu entry $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The menu entry and its icon at every size.
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 22 24 32 48 64 128 256; do
	png=/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
	[ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon $png"
done
[ -s "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"

# The DOS program, and the web page when it was built.
[ -s /usr/share/palette-show/dos/PALETTE.COM ] || fail "no PALETTE.COM"
if [ "$with_page" = 1 ]; then
	for file in index.html page.js page.css palette-show.js palette-show.wasm; do
		[ -s "/usr/share/palette-show/web/$file" ] || fail "the web page has no $file"
	done
fi

# bash's completion, loaded by bash-completion on demand as in an interactive shell: the
# options, and file names of the right kind for a file option.
mkdir completion
touch completion/show.gif completion/notes.txt
completion=$(cd completion && bash -c '
	. /usr/share/bash-completion/bash_completion
	_completion_loader palette-show
	complete() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
		COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; _palette_show; echo "${COMPREPLY[*]}"; }
	complete palette-show --hea
	complete palette-show --record ""
' 2>&1)
[ "$(echo "$completion" | sed -n 1p)" = --headless ] || fail "the completion of --hea is not --headless: $completion"
[ "$(echo "$completion" | sed -n 2p)" = show.gif ] || fail "the completion of --record offers '$(echo "$completion" | sed -n 2p)', not show.gif"

# The window, started as the desktop starts it: the entry's Exec line, run under Xvfb, then
# played through to its end with keys.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[fFuUick]//g')
start_xvfb
# shellcheck disable=SC2086
$exec_line >"$work/stdout" 2>"$work/stderr" &
app=$!
window_id() { xdotool search --onlyvisible --name '^palette-show$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
wait_for 60 has_window || fail "'$exec_line' showed no window"
lit() {
	require_running "$app" palette-show
	capture_window "$(window_id)" "$work/shot.png" || return 1
	local m
	m=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:maxima]' info:)
	awk -v m="$m" 'BEGIN { exit !(m > 0.2) }'
}
wait_for 60 lit || fail "the window shows nothing"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$(window_id)" WM_CLASS | grep -q "\"$wm_class\"" || fail "the window's WM_CLASS is not the entry's $wm_class"
# The window's own icon (_NET_WM_ICON: width, height, then ARGB pixels) is the menu entry's,
# as rsvg-convert drew it at the same size: alike but for how each smooths the wedges' edges
# (a root mean square difference of 0.08 of full scale, against 0.5 with red and blue swapped
# and 0.59 upside down).
xprop -id "$(window_id)" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON >"$work/icon.txt" ||
	fail "xprop cannot read the window's _NET_WM_ICON"
awk '{ sub(/^_NET_WM_ICON /, ""); n = split($0, v, /, */); w = v[1]; h = v[2]
	if (n != 2 + w * h) exit 1
	print "# ImageMagick pixel enumeration: " w "," h ",255,srgba"
	for (i = 3; i <= n; i++) {
		p = v[i] + 0; k = i - 3
		printf "%d,%d: (%d,%d,%d,%d)\n", k % w, int(k / w), int(p / 65536) % 256, int(p / 256) % 256, p % 256, int(p / 16777216)
	} }' "$work/icon.txt" >"$work/icon.enum" || fail "the window has no icon: _NET_WM_ICON is '$(head -c 80 "$work/icon.txt")'"
convert "txt:$work/icon.enum" "$work/window-icon.png" || fail "the window's icon cannot be read"
icon_size=$(identify -format '%w' "$work/window-icon.png")
icon_png=/usr/share/icons/hicolor/${icon_size}x${icon_size}/apps/$icon.png
[ -f "$icon_png" ] || fail "the window's icon is ${icon_size} pixels square, a size the package has no icon for"
# compare's status is 1 when the pictures differ at all; its figure says by how much.
difference=$({ compare -metric RMSE "$work/window-icon.png" "$icon_png" null: 2>&1 || true; } | sed -n 's/.*(\(.*\))/\1/p')
awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.15) }' ||
	fail "the window's icon is not the menu entry's $icon_png (difference ${difference:-unknown})"
echo "package e2e: the window's icon is ${icon_size} x ${icon_size}, $difference from the menu entry's"
# Each key once the window shows what the one before led to: the fan of lines fills the
# window far beyond the opening text's few lines (the window keeps its size across modes), the
# cross-fade brings colour, and the closing text is grey lines on black again.
press() { xdotool key --window "$(window_id)" "$1" || fail "could not press $1"; }
capture() { require_running "$app" palette-show; capture_window "$(window_id)" "$work/shot.png"; }
mean() { convert "$work/shot.png" -colorspace Gray -format '%[fx:mean]' info:; }
filled() { capture || return 1; awk -v m="$(mean)" 'BEGIN { exit !(m > 0.15) }'; }
closing_text() {
	capture || return 1
	awk -v m="$(mean)" -v b="$(brightness "$work/shot.png")" -v s="$(saturation "$work/shot.png")" \
		'BEGIN { exit !(m < 0.1 && b > 0.2 && s < 0.1) }'
}
press Return
wait_for 60 filled || fail "the fade-in never lit the fan of lines"
press space
wait_for 60 colourful || fail "no colour after the cross-fade"
press space
wait_for 60 closing_text || fail "the closing screen never came"
press_last_key x
wait_for 60 sh -c "! kill -0 $app 2>/dev/null" || fail "the window did not end after the last key"
status=0
wait "$app" || status=$?
app=""
[ "$status" = 120 ] || fail "the window ended with status $status, not 120"
kill "$xvfb" 2>/dev/null || true
xvfb=""

# Remove it: nothing of it is left, and the machine has the packages it had.
cd /
installed=0
remove_installed || { cat "$work/remove.log" >&2; fail "could not remove the package"; }
dpkg-query -W -f='${db:Status-Abbrev}' palette-show 2>/dev/null | grep -qv '^un' && fail "palette-show is still known to dpkg after --purge"
installed_tree >"$work/tree-after"
if ! diff "$work/tree-before" "$work/tree-after" >"$work/tree-diff"; then
	sed 's/^/  /' "$work/tree-diff" >&2
	fail "the file system differs from before the package was installed"
fi
installed_packages | cmp -s - "$packages_before" || fail "the installed packages differ from before"
echo "package e2e: palette-show $version installed, ran, and was removed without a trace"
