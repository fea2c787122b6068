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

# The lines of a batch file that write the exit code of the program run just before them to
# STATUS.TXT. ERRORLEVEL n is true for codes of n and above, so the tests go from 255 down,
# each jumping to a line of its own (a redirection on an IF line would empty the file even
# when the test is false).
status_lines() {
	for n in $(seq 255 -1 0); do
		printf 'IF ERRORLEVEL %d GOTO S%d\r\n' "$n" "$n"
	done
	for n in $(seq 255 -1 0); do
		printf ':S%d\r\nECHO %d>STATUS.TXT\r\nGOTO END\r\n' "$n" "$n"
	done
	printf ':END\r\n'
}

# The code RUN.BAT recorded in FOLDER, or "none" (also while the line is being written).
recorded_status() {
	if [ -f "$1/STATUS.TXT" ] && [ "$(tail -c 1 "$1/STATUS.TXT" | od -An -c | tr -d ' ')" = '\n' ]; then
		tr -d '\r\n' <"$1/STATUS.TXT"
	else
		echo none
	fi
}
