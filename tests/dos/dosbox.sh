# Shared by the DOSBox tests (sourced): a configuration that mounts a folder as drive C: and
# runs RUN.BAT there, and batch lines that record a program's exit code. DOSBox keeps its own
# settings under $HOME, so each test gives it a home of its own.

# write_dosbox_config FILE FOLDER MACHINE
# MACHINE is DOSBox's machine type; vgaonly shows text 9 dots wide, as a VGA does.
write_dosbox_config() {
	cat >"$1" <<CONFIG
[sdl]
fullscreen=false
output=surface
windowresolution=original
autolock=false
[render]
frameskip=0
aspect=false
scaler=none
[dosbox]
machine=$3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$2"
c:
RUN.BAT
CONFIG
}

# status_lines [NAME LABEL]
# The lines of a batch file that write the exit code of the program run just before them to
# NAME.TXT (default STATUS). ERRORLEVEL n is true for codes of n and above, so the tests go
# from 255 down, each jumping to a line of its own (a redirection on an IF line would empty
# the file even when the test is false). The labels start with LABEL (default S), one letter
# for each set in a batch file: DOS reads only the first eight characters of a label.
status_lines() {
	local name=${1:-STATUS} label=${2:-S}
	for n in $(seq 255 -1 0); do
		printf 'IF ERRORLEVEL %d GOTO %s%d\r\n' "$n" "$label" "$n"
	done
	for n in $(seq 255 -1 0); do
		printf ':%s%d\r\nECHO %d>%s.TXT\r\nGOTO %sEND\r\n' "$label" "$n" "$n" "$name" "$label"
	done
	printf ':%sEND\r\n' "$label"
}

# recorded_status FOLDER [NAME]
# The code RUN.BAT recorded in FOLDER/NAME.TXT, or "none" (also while the line is being
# written).
recorded_status() {
	local file="$1/${2:-STATUS}.TXT"
	if [ -f "$file" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ]; then
		tr -d '\r\n' <"$file"
	else
		echo none
	fi
}
