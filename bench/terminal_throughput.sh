#!/usr/bin/env bash
# How many frames a second of the show get through to tmux, and how many bytes each takes, for
# the terminal front end: at 80 x 25 and 160 x 50, in 256 colours and 24-bit, with every cell
# sent every frame (--full-redraw) and with the byte savings, in a detached tmux and with a
# tmux client attached (a second tmux showing the first, so tmux also draws every frame to a
# terminal of its own). Each run plays the graphics part of the show for about 15 seconds of
# real time; the figures come from --stats.
#
#   bench/terminal_throughput.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$(realpath "$1")
command -v tmux >/dev/null || { echo "needs tmux" >&2; exit 1; }
work=$(mktemp -d)
cleanup() {
	for s in "$work"/*.socket; do
		[ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null || true
	done
	rm -rf "$work"
}
trap cleanup EXIT

# wait_for, shared with the end-to-end tests.
. "$(dirname "$0")/../tests/e2e/common.sh"

shows() {
	tmux -S "$1" capture-pane -p -t bench | grep -qF -- "$2"
}

# One run: width height colours (256|24bit) encoding (full|saving) client (detached|attached).
measure() {
	local width=$1 height=$2 colours=$3 encoding=$4 client=$5 n=$((++runs))
	local inner="$work/inner$n.socket" outer="$work/outer$n.socket" stats="$work/stats$n"
	local extra=""
	[ "$encoding" = full ] && extra="--full-redraw"
	tmux -S "$inner" -f /dev/null new-session -d -s bench -x "$width" -y "$height" \
		"$exe --terminal --colors $colours --stats $extra 2>$stats" \; set -g status off \; \
		set -g remain-on-exit on \; set -as terminal-features ',xterm-256color:RGB'
	if [ "$client" = attached ]; then
		tmux -S "$outer" -f /dev/null new-session -d -s outer -x "$width" -y "$height" \
			"env -u TMUX TERM=xterm-256color tmux -S $inner attach -t bench" \; set -g status off
	fi
	wait_for 60 shows "$inner" "Have fun......" || { echo "no opening text" >&2; exit 1; }
	tmux -S "$inner" send-keys -t bench Enter
	sleep 8
	tmux -S "$inner" send-keys -t bench Space
	sleep 4
	tmux -S "$inner" send-keys -t bench Space
	wait_for 60 shows "$inner" "Happy coding" || { echo "no closing text" >&2; exit 1; }
	tmux -S "$inner" send-keys -t bench x
	wait_for 30 grep -q "stats:" "$stats" || { echo "no figures" >&2; exit 1; }
	tmux -S "$inner" kill-server 2>/dev/null || true
	[ "$client" = attached ] && { tmux -S "$outer" kill-server 2>/dev/null || true; }
	local line fps bytes
	line=$(grep "stats:" "$stats")
	fps=$(sed -E 's/.*graphics_fps=([0-9.]+).*/\1/' <<<"$line")
	bytes=$(sed -E 's/.*graphics_bytes_per_frame=([0-9]+).*/\1/' <<<"$line")
	printf '| %3d x %-2d | %-6s | %-13s | %-8s | %5s | %11s | %6.1f |\n' "$width" "$height" "$colours" \
		"$([ "$encoding" = full ] && echo "every cell" || echo "changes only")" "$client" "$fps" "$bytes" \
		"$(awk -v f="$fps" -v b="$bytes" 'BEGIN { print f * b / 1e6 }')"
}

runs=0
echo "| size     | colour | sent          | client   |   fps | bytes/frame |   MB/s |"
echo "|----------|--------|---------------|----------|-------|-------------|--------|"
for size in "80 25" "160 50"; do
	for colours in 256 24bit; do
		for encoding in full saving; do
			for client in detached attached; do
				# shellcheck disable=SC2086
				measure $size "$colours" "$encoding" "$client"
			done
		done
	done
done
