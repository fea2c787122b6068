#!/usr/bin/env bash
# The window's code is a module of its own, loaded only when a window opens: --version and a
# headless show map no SDL (nor X) library, as the dynamic linker reports what it loads; the
# module is found beside the program in the build tree; and a program without its module, or
# with a module that is not one, says so in one line and ends with status 2 when a window is
# asked for, falls back to the terminal when one is there, and runs headless as before.
#
#   window_module_e2e.sh PALETTE_SHOW_EXECUTABLE
set -uo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
	echo "FAIL: $*" >&2
	failed=1
}
keys="Enter@1 Space@2 Space@3 x@4"

# Libraries of SDL or X that a run maps.
display_libraries() {
	LD_DEBUG=files "$@" 2>&1 >/dev/null </dev/null | grep -oE 'file=lib(SDL|X|xcb|wayland|pulse|asound)[^ ]*' | sort -u
}
for run in "--version" "--headless --keys $keys"; do
	# shellcheck disable=SC2086
	mapped=$(display_libraries "$exe" $run)
	[ -z "$mapped" ] || fail "palette-show $run maps $(echo "$mapped" | tr '\n' ' ')"
done

# A window asked for on a display that is not there: the module loads, and SDL says why not.
# Under AddressSanitizer without leak reports, as in the window's own tests: SDL's D-Bus
# connection keeps an allocation that no suppression can name.
DISPLAY=:nowhere SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
	"$exe" --window >/dev/null 2>"$work/err" </dev/null
status=$?
{ [ "$status" = 2 ] && grep -q "^palette-show: cannot open a window: no display (SDL video driver 'offscreen')" "$work/err"; } ||
	fail "--window where SDL finds no display: status $status, $(cat "$work/err")"

# The same program in a folder without its module, then with a file of that name that is no
# module: each line says what is wrong with the module.
mkdir "$work/bin"
cp "$exe" "$work/bin/palette-show"
for module in missing broken; do
	if [ "$module" = broken ]; then
		echo "not a shared object" >"$work/bin/palette-show-window.so"
		expected=".*/palette-show-window.so: .*"
	else
		expected="its module is not installed (no .*palette-show-window.so)"
	fi
	# DISPLAY, the option, and why no window opens: the module is not needed to know that
	# there is no display; asked for or only tried, it is said in one line.
	while read -r display option why; do
		[ "$why" = module ] && why=$expected
		if [ "$display" = unset ]; then
			env -u DISPLAY -u WAYLAND_DISPLAY "$work/bin/palette-show" $option >/dev/null 2>"$work/err" </dev/null
		else
			DISPLAY=$display "$work/bin/palette-show" $option >/dev/null 2>"$work/err" </dev/null
		fi
		status=$?
		{ [ "$status" = 2 ] && [ "$(wc -l <"$work/err")" = 1 ] &&
			grep -q "^palette-show: cannot open a window: $why; --headless runs without one$" "$work/err"; } ||
			fail "module $module, DISPLAY $display, ${option:-no option}: status $status, $(cat "$work/err")"
	done <<-CASES
		unset --window no display (neither DISPLAY nor WAYLAND_DISPLAY is set)
		:0 --window module
		:0 --keys=x@1 module
	CASES
	# In a terminal, the terminal shows the show instead; headless runs as ever.
	if command -v script >/dev/null; then
		DISPLAY=:0 timeout -s KILL 60 script -qec "$work/bin/palette-show --keys '$keys' 2>$work/err" /dev/null \
			>"$work/out" </dev/null
		status=$?
		{ [ "$status" != 2 ] && [ ! -s "$work/err" ] && [ "$(wc -c <"$work/out")" -gt 1000 ]; } ||
			fail "module $module, in a terminal: status $status, $(wc -c <"$work/out") bytes drawn, $(cat "$work/err")"
	fi
	"$work/bin/palette-show" --headless --keys "$keys" >/dev/null 2>&1
	status=$?
	[ "$status" = 120 ] || fail "module $module, headless: status $status"
done

[ "$failed" = 0 ] && echo "window module: all checks pass"
exit "$failed"
