#!/bin/sh
# The page's link keeps the program's static storage in one run of .data between its two
# markers (src/machine/program_image_start.cpp, _end.cpp), which the machine saves and
# restores: every piece of writable storage of the system library lies between them, and
# nothing else does. Reads the link map wasm-ld wrote beside the page's program.
#
#   program_extent.sh MAP      check a link map
#   program_extent.sh --self-test
#                              the check refuses maps with storage outside or strangers inside
set -eu

# Prints nothing and succeeds when MAP is sound; else says what is wrong.
check() {
	awk '
	function hex(text,    i, value) {
		value = 0
		for (i = 1; i <= length(text); ++i) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
		return value
	}
	# Output sections are named one space after the size, input sections ("file:(section)")
	# nine, and the symbols in them further in.
	/^ *[-0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ [^ ]/ { out = $4; next }
	/^ *[-0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+         [^ ].*:\(/ {
		addr = hex($1)
		size = hex($3)
		file = $4; sub(/:\(.*/, "", file)
		section = $4; sub(/^.*:\(/, "", section); sub(/\)$/, "", section)
		writable = out == ".data" || out == ".bss" || out == ".tdata"
		if (file ~ /program_image_start/) { start = addr; have_start = 1; next }
		if (file ~ /program_image_end/) { end = addr; have_end = 1; next }
		if (!writable || size == 0) next
		n++
		files[n] = file; sections[n] = section; outs[n] = out; addrs[n] = addr; sizes[n] = size
	}
	END {
		if (!have_start || !have_end) { print "the markers of the program storage are not in the map"; exit 1 }
		if (end <= start) { print "the end marker is not after the start marker"; exit 1 }
		bad = 0; system_pieces = 0
		for (i = 1; i <= n; ++i) {
			inside = outs[i] == ".data" && addrs[i] > start && addrs[i] + sizes[i] <= end
			of_system = files[i] ~ /libpalette_show_system\.a\(/
			if (of_system) system_pieces++
			if (of_system && !inside) { print "outside the program storage: " files[i] " " sections[i] " in " outs[i]; bad = 1 }
			if (!of_system && inside) { print "not the program'"'"'s, in its storage: " files[i] " " sections[i]; bad = 1 }
		}
		if (system_pieces == 0) { print "the map names no storage of the system library"; exit 1 }
		exit bad
	}' "$1"
}

if [ "${1:-}" = "--self-test" ]; then
	dir=$(mktemp -d)
	trap 'rm -rf "$dir"' EXIT
	head='    Addr      Off     Size Out     In      Symbol
    1000     2000      100 .data
    1000     2000        1         x/program_image_start.cpp.o:(.data.palette_show_program_start)'
	system='    1010     2010      300         x/libpalette_show_system.a(palettes.cpp.o):(.data.work_palette)'
	tail='    1310     2310        1         x/program_image_end.cpp.o:(.data.palette_show_program_end)
    1320     2320       90         libc.a(stderr.o):(.data.__stderr_FILE)
    2000     3000      100 .bss
    2000        0        8         libc.a(x.o):(.bss.y)'
	printf '%s\n%s\n%s\n' "$head" "$system" "$tail" > "$dir/good.map"
	check "$dir/good.map" || { echo "self-test: a sound map was refused"; exit 1; }
	printf '%s\n%s\n%s\n    2010        0        4         x/libpalette_show_system.a(fades.cpp.o):(.bss.acc)\n' \
		"$head" "$system" "$tail" > "$dir/outside.map"
	printf '%s\n%s\n    1310     2310        4         libc.a(malloc.o):(.data.state)\n%s\n' "$head" "$system" \
		"$(printf '%s' "$tail" | sed 's/^    1310     2310/    1320     2320/')" > "$dir/stranger.map"
	printf '%s\n%s\n' "$head" "$tail" > "$dir/empty.map"
	for map in outside stranger empty; do
		if check "$dir/$map.map" > /dev/null; then
			echo "self-test: the $map map was taken"
			exit 1
		fi
	done
	echo "self-test: sound map taken, 3 bad maps refused"
	exit 0
fi

map=${1:?usage: program_extent.sh MAP | --self-test}
if [ ! -f "$map" ]; then
	echo "no link map at $map: the page was not built"
	exit 77
fi
check "$map"
echo "the program's storage is one run of .data between its markers"
