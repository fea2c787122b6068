/*
 * Turns the command line into an Options value and builds the --help text, both from one table of
 * options. parse_options walks the arguments, looks a name up with find and calls the setter of
 * its row, which checks the value and stores it or returns a message; an empty message means
 * success throughout. The names given are kept, so that check_front_end can compare them with a
 * front end, even one chosen after parsing. help_text walks the same table, so the order of the
 * rows is the order of the listing.
 */
#include "app/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "frontends/outputs/file_output.h"
#include "frontends/text/escaped.h"
#include "frontends/text/seconds.h"
#include "frontends/record/recorder.h"
#include "machine/clock.h"

namespace app {

// The version is the project's, given by the build.
const char* const VersionText = "palette-show " PALETTE_SHOW_VERSION "\n";

namespace {

// The front ends an option applies to.
enum Applies : unsigned {
	// A separate bit for a front end, so that check_front_end can test a whole set with a single
	// AND.
	ToHeadless = 1,
	ToWindow = 2,
	ToTerminal = 4,
	ToLive = ToWindow | ToTerminal,
	ToEvery = ToHeadless | ToWindow | ToTerminal,
	ToNone = 0, // --help, --version and the front-end choices themselves
};

using Setter = std::string (*)(Options& options, std::string_view value);

// One row of Table: what help_text prints and what parse_options does. set is a plain function
// pointer, so a lambda used for it cannot capture. It gets an empty string when the option takes
// no value, and returns the whole message when it refuses one.
struct Option {
	std::string_view section; // the heading it is listed under in --help
	std::string_view name;
	std::string_view value; // its form in --help; empty: the option takes no value
	std::string_view help;  // lines of --help, each at most 54 characters
	unsigned applies;
	Setter set;
};

// The whole of a file, or of standard input for "-"; empty on success, else why not.
std::string read_all(const std::string& path, std::string& text)
{
	// Only the exact name "-" means standard input; a file of that name is reached as ./-.
	const bool standard_input = path == "-";
	// O_NOCTTY keeps a terminal device named here from becoming the controlling terminal of the
	// process.
	const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		return std::strerror(errno);
	}
	char buffer[1 << 16];
	std::string error;
	for (;;) {
		const ssize_t n = ::read(fd, buffer, sizeof buffer);
		if (n > 0) {
			// A read may return less than asked for, from a pipe for instance, so pieces are
			// appended until one returns 0. After an error, text still holds what came before it.
			text.append(buffer, static_cast<std::size_t>(n));
		} else if (n == 0) {
			break;
		} else if (errno != EINTR) {
			// EINTR only means that a signal came first, so the loop reads again. The message is
			// taken here because the close below may change errno.
			error = std::strerror(errno);
			break;
		}
	}
	// Standard input was open before this call, so it is left open.
	if (!standard_input) {
		::close(fd);
	}
	return error;
}

std::string quoted(std::string_view value)
{
	return "'" + frontends::escaped(value) + "'";
}

// A whole number from 1 to 9.
std::optional<int> digit(std::string_view value)
{
	// The length test refuses "10" and "05" as well as an empty value.
	if (value.size() == 1 && value[0] >= '1' && value[0] <= '9') {
		return value[0] - '0';
	}
	return std::nullopt;
}

// Splits at the first colon, so "5:a:b.png" means the file a:b.png at 5 s. A screenshot is added
// to a list, which is what makes the option repeatable.
std::string set_screenshot(Options& options, std::string_view text)
{
	const std::size_t colon = text.find(':');
	const auto at = colon == std::string_view::npos ? std::nullopt : frontends::parse_seconds(text.substr(0, colon));
	// Without a colon, at is empty and the test ends there, before colon + 1 could wrap round to
	// 0. For "5:" the colon is at 1 and the size is 2, so 2 >= 2 refuses the missing file name.
	if (!at || colon + 1 >= text.size()) {
		return "--screenshot takes SECONDS:FILE, not " + quoted(text);
	}
	if (*at < machine::FirstFrameAt) {
		return "--screenshot " + frontends::escaped(text) + ": the first frame is shown at "
			+ frontends::format_seconds_exactly(machine::FirstFrameAt) + " s";
	}
	// A name that asks for another format by its extension is refused, as --record refuses
	// one; a name without an extension (a device such as /dev/stdout) gets the PNG.
	const std::string_view file = text.substr(colon + 1);
	// Only the part after the last slash is searched for a dot: "v1.2/shot" leaves "shot", which
	// has no extension.
	const std::string_view last = file.substr(file.find_last_of('/') == std::string_view::npos ? 0 : file.find_last_of('/') + 1);
	const std::size_t dot = last.find_last_of('.');
	// A dot at position 0 starts a hidden name such as ".png", which counts as having no
	// extension. A dot at the end, as in "shot.", gives an empty extension, which is refused.
	if (dot != std::string_view::npos && dot > 0) {
		std::string extension(last.substr(dot + 1));
		for (char& c : extension) {
			// tolower is undefined for negative values, which bytes above 127 have where char is
			// signed; hence the cast.
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		}
		if (extension != "png") {
			return "--screenshot " + frontends::escaped(text) + ": a screenshot is a PNG, so the name must end in .png";
		}
	}
	options.run.screenshots.push_back({*at, std::string(file)});
	return {};
}

// Shared by --keys and --keys-file; from says in the message where the script was read. The whole
// script is parsed before options changes, so a bad item leaves the keys as they were, and a good
// script replaces them.
std::string set_keys(Options& options, std::string_view script, std::string_view from)
{
	auto parsed = frontends::parse_key_script(script);
	if (const auto* bad = std::get_if<frontends::ScriptError>(&parsed)) {
		return "bad key script item '" + frontends::escaped(bad->item) + "'" + std::string(from) + ": " + bad->reason;
	}
	options.run.keys = std::get<std::vector<frontends::ScriptedKey>>(std::move(parsed));
	return {};
}

// A script too long for one argument (Linux takes at most 128 KiB), or one saved by
// --save-keys, one item a line.
std::string set_keys_file(Options& options, std::string_view value)
{
	const std::string path(value);
	const std::string shown = path == "-" ? std::string("standard input") : frontends::escaped(path);
	std::string script;
	// The script is read during parsing, so with "-" parse_options does not return until standard
	// input ends.
	if (const std::string error = read_all(path, script); !error.empty()) {
		return "--keys-file cannot read " + shown + ": " + error;
	}
	return set_keys(options, script, " in " + shown);
}

// name serves the message alone, and into keeps its value when the text is not a time. The start
// and end are not compared here, as either may come first on the command line; parse_options does
// it at the end.
std::string set_record_time(std::string_view name, machine::Ticks& into, std::string_view value)
{
	const auto ticks = frontends::parse_seconds(value);
	if (!ticks) {
		return std::string(name) + " takes a number of seconds, not " + quoted(value);
	}
	into = *ticks;
	return {};
}

// These headings are also keys: help_text starts a new section where the text changes and finds
// notes by the same text. Rows of one section must therefore stand together in Table, or the
// heading and its note are printed twice.
constexpr std::string_view FrontEnd = "Front end (without one of these: the window when there is a display):";
constexpr std::string_view Terminal = "Terminal:";
constexpr std::string_view Window = "Window:";
constexpr std::string_view Recording = "Recording (every front end):";
constexpr std::string_view Run = "Keys and files (every front end):";
constexpr std::string_view Pc = "Emulated PC:";
// An empty heading gives a blank line with no title under it.
constexpr std::string_view General = "";

// Lines of --help after a section's options.
struct SectionNote {
	std::string_view section;
	std::string_view note;
};

// A note is printed when help_text reaches the first row of the next section, so a section needs
// another after it for its note to appear. The text is copied as it stands, with its own indent
// and line ends.
constexpr SectionNote Notes[] = {
	{Terminal,
		"  Keys of the terminal: Ctrl-Z suspends; Ctrl-C is the PC's Ctrl-C. Never passed\n"
		"  to the PC: F1 shows and hides these keys, F2 pauses until F2 again or a key\n"
		"  meant for the PC, F3 runs it four times as fast until pressed again, F4 saves a\n"
		"  screenshot, Shift+F4 starts and stops a recording, F12 shows and hides the\n"
		"  inspector; while paused, Left and Right step a frame, Shift+Left and\n"
		"  Shift+Right a second, Home goes to the start of the phase on screen.\n"},
	{Window,
		"  Keys of the window, never passed to the PC: F1 shows and hides these keys over\n"
		"  the picture, Alt+Enter fullscreen, F4 or Print Screen a screenshot, Shift+F4 or\n"
		"  Shift+Print Screen starts and stops a recording (to --record FILE, then numbered\n"
		"  names beside it; without it palette-show-NNNN.gif in --screenshot-dir), F2 or\n"
		"  Pause pauses the PC until the next key (as a PC's BIOS does), F3 or Scroll Lock\n"
		"  runs it four times as fast until pressed again, F12 shows and hides the\n"
		"  inspector; all of them work while paused too, and each says what it did over\n"
		"  the picture for a few seconds. While paused, Left and Right step a frame back\n"
		"  and forward, Shift+Left and Shift+Right a second, Home goes to the start of the\n"
		"  phase on screen (none of them reaches the PC). A key script types F1 to F4 to\n"
		"  the PC.\n"},
	{Run,
		"  In the window and the terminal the keyboard works as well as the script.\n"},
};

// A row added here is known to parsing, --help and option_forms at once. Setters run in
// command-line order, so a plain value given twice keeps the last one.
const Option Table[] = {
	{FrontEnd, "--window", "", "show the PC in a desktop window at its real speed", ToNone,
		[](Options& o, std::string_view) {
			// The setter does not look for a clash with another front end; parse_options finds it
			// by comparing front_end before and after the call.
			o.front_end = FrontEndChoice::Window;
			return std::string();
		}},
	{FrontEnd, "--headless", "",
		"run as fast as possible with no display, typing the keys\n"
		"of --keys; the console texts go to standard output",
		ToNone,
		[](Options& o, std::string_view) {
			o.front_end = FrontEndChoice::Headless;
			return std::string();
		}},
	{FrontEnd, "--terminal", "",
		"show the PC in this terminal at its real speed (also the\n"
		"choice when there is no display and this is a terminal)",
		ToNone,
		[](Options& o, std::string_view) {
			o.front_end = FrontEndChoice::Terminal;
			return std::string();
		}},

	{Terminal, "--colors", "auto|24bit|256",
		"24-bit colour, or the nearest of the 256-colour palette;\n"
		"auto (the default) takes 24-bit when COLORTERM is truecolor\n"
		"or 24bit or terminfo says RGB (inside tmux: when the client\n"
		"has the RGB feature), else 256, and steps down to 256 when\n"
		"fewer than 40 frames a second get through",
		ToTerminal,
		[](Options& o, std::string_view v) {
			if (v == "auto") {
				o.terminal.colours = terminal::ColourChoice::Automatic;
			} else if (v == "24bit") {
				o.terminal.colours = terminal::ColourChoice::TrueColour;
			} else if (v == "256") {
				o.terminal.colours = terminal::ColourChoice::Palette256;
			} else {
				return "--colors takes auto, 24bit or 256, not " + quoted(v);
			}
			return std::string();
		}},
	{Terminal, "--stats", "", "at the end, print frames sent and bytes a frame to stderr", ToTerminal,
		[](Options& o, std::string_view) {
			o.terminal.stats = true;
			return std::string();
		}},
	{Terminal, "--full-redraw", "",
		"send every cell of every frame (to measure what the\n"
		"byte savings save)",
		ToTerminal,
		[](Options& o, std::string_view) {
			o.terminal.full_redraw = true;
			return std::string();
		}},

	{Window, "--square-pixels", "", "show the VGA's pixels square instead of filling a 4:3 screen", ToWindow,
		[](Options& o, std::string_view) {
			o.window.square_pixels = true;
			return std::string();
		}},
	{Window, "--scale", "N",
		"the graphics at N times the monitor's size (320x240, with\n"
		"--square-pixels 320x200) instead of fitting the window; the\n"
		"text screen (720x540) at that scale or the largest that fits",
		ToWindow,
		[](Options& o, std::string_view v) {
			const auto scale = digit(v);
			if (!scale) {
				return "--scale takes a whole number from 1 to 9, not " + quoted(v);
			}
			o.window.scale = *scale;
			return std::string();
		}},
	{Window, "--fullscreen", "", "start in desktop fullscreen", ToWindow,
		[](Options& o, std::string_view) {
			o.window.fullscreen = true;
			return std::string();
		}},
	{Window, "--inspect", "",
		"start with the inspector shown: the 256 DAC registers as\n"
		"they colour the frame, and what the mouse points at (in\n"
		"the terminal, the grid or its summary)",
		ToLive,
		[](Options& o, std::string_view) {
			// The front end may not be chosen yet, and the option works in both live ones, so both
			// get the flag.
			o.window.inspect = true;
			o.terminal.inspect = true;
			return std::string();
		}},
	{Window, "--screenshot-dir", "DIR",
		"where the screenshot key saves pictures, in the window and\n"
		"the terminal (default: here)",
		ToLive,
		[](Options& o, std::string_view v) {
			o.run.screenshot_directory = std::string(v);
			return std::string();
		}},

	{Recording, "--record", "FILE",
		"record the frames shown; the name gives the format: .gif\n"
		"(exact colours, 50 frames a second), .apng or .png\n"
		"(lossless, every frame at 70.086 Hz), .y4m (raw video,\n"
		"also for a pipe or device such as /dev/stdout, and for -,\n"
		"standard output)",
		ToEvery,
		[](Options& o, std::string_view v) {
			// Caught while parsing, before raw video can be written over the terminal. Into a pipe
			// or a file, "-" goes on to the format test.
			if (v == frontends::StandardOutputName && ::isatty(STDOUT_FILENO) != 0) {
				return std::string("--record -: standard output is a terminal; send the video into a player or a file "
								   "(| ffplay -, > show.y4m)");
			}
			if (!record::format_of(v)) {
				return "--record " + frontends::escaped(v)
					+ ": the name must end in .gif, .apng, .png or .y4m (or lead to a pipe or a device, for y4m)";
			}
			o.run.record.path = std::string(v);
			return std::string();
		}},
	{Recording, "--record-from", "SECONDS", "start with the frame on screen at this emulated time", ToEvery,
		[](Options& o, std::string_view v) { return set_record_time("--record-from", o.run.record.from, v); }},
	{Recording, "--record-to", "SECONDS", "end with the last frame shown before this emulated time", ToEvery,
		[](Options& o, std::string_view v) { return set_record_time("--record-to", o.run.record.to, v); }},
	{Recording, "--record-scale", "N",
		"N times the 4:3 monitor size (320x240, text 720x540) with\n"
		"square pixels, instead of 320x200 (640x400 from text)",
		ToEvery,
		[](Options& o, std::string_view v) {
			const auto scale = digit(v);
			if (!scale) {
				return "--record-scale takes a whole number from 1 to 9, not " + quoted(v);
			}
			o.run.record.scale = *scale;
			return std::string();
		}},
	{Recording, "--gif-fps", "N", "GIF frames a second: 50 (default), 25, 20, 10, 5, 4, 2 or 1", ToEvery,
		[](Options& o, std::string_view v) {
			// A GIF frame lasts whole hundredths of a second, at least two.
			int fps = 0;
			for (const char c : v) {
				// 1000 marks a bad value and stays, because it is not below 100: "2x5" goes 2,
				// 1000, 1000, while "25" goes 2, 25. The limit also keeps a long row of digits
				// from overflowing fps.
				fps = c >= '0' && c <= '9' && fps < 100 ? fps * 10 + (c - '0') : 1000;
			}
			// The rate must divide 100 hundredths evenly: 100 % 30 is 10, so 30 is refused, while
			// 25 leaves 0 and gives frames of 4 hundredths. An empty value leaves fps at 0, which
			// the first test catches before the division.
			if (fps < 1 || fps > 50 || 100 % fps != 0) {
				return "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not " + quoted(v);
			}
			o.run.record.gif_frame_cs = 100 / fps;
			return std::string();
		}},
	{Recording, "--save-keys", "FILE",
		"(window, terminal) save the keys pressed with their\n"
		"emulated times as a key script for --headless --keys",
		ToLive,
		[](Options& o, std::string_view v) {
			o.run.save_keys_path = std::string(v);
			return std::string();
		}},

	{Run, "--keys", "SCRIPT",
		"key presses at emulated times: KEY@SECONDS items separated\n"
		"by spaces or commas, e.g. \"Enter@2 Space@5 Up@9 x@12\";\n"
		"KEY is a printable character or one of Enter Esc Space Tab\n"
		"Backspace Up Down Left Right Home End PgUp PgDn Ins Del\n"
		"F1-F12 Ctrl-C Ctrl-Break (any case), or any word the BIOS\n"
		"stores as four hex digits and h, scan code first: 1E01h@3\n"
		"is Ctrl+A at 3 s",
		ToEvery,
		[](Options& o, std::string_view v) { return set_keys(o, v, ""); }},
	{Run, "--keys-file", "FILE",
		"read the key script from FILE (- for standard input), as\n"
		"--keys takes it; --save-keys writes such files",
		ToEvery, set_keys_file},
	{Run, "--max-seconds", "N",
		"end a run still waiting for a key after N emulated seconds\n"
		"with no keys left (headless default 600; live front ends\n"
		"wait for a person unless given)",
		ToEvery,
		[](Options& o, std::string_view v) {
			const auto ticks = frontends::parse_seconds(v);
			if (!ticks) {
				return "--max-seconds takes a number of seconds, not " + quoted(v);
			}
			o.run.max_time = *ticks;
			return std::string();
		}},
	{Run, "--trace", "FILE", "write every machine event as JSON Lines", ToEvery,
		[](Options& o, std::string_view v) {
			o.run.trace_path = std::string(v);
			return std::string();
		}},
	{Run, "--screenshot", "T:FILE", "write the frame displayed at T seconds as PNG (repeatable)", ToEvery,
		set_screenshot},
	{Run, "--dump-vram", "FILE",
		"write the 64,000-byte frame buffer as it stands when the\n"
		"program leaves mode 13h",
		ToEvery,
		[](Options& o, std::string_view v) {
			o.run.dump_vram_path = std::string(v);
			return std::string();
		}},

	{Run, "--palettogram", "FILE",
		"at the end, write a PNG of the whole run's palette: a\n"
		"column a frame, a row a DAC register, with marks at\n"
		"seconds, key presses and mode changes",
		ToEvery,
		[](Options& o, std::string_view v) {
			o.run.palettogram_path = std::string(v);
			return std::string();
		}},

	{Pc, "--io-us", "MICROSECONDS",
		"time one port access or DOS/BIOS call takes (default 3.416:\n"
		"a 256-colour palette upload then lasts 3.5 ms)",
		ToEvery,
		[](Options& o, std::string_view v) {
			const auto io = frontends::parse_io_microseconds(v);
			if (!io) {
				return "--io-us takes a time from 0.008 to 1000000 microseconds, not " + quoted(v);
			}
			o.run.machine.io_ticks = *io;
			return std::string();
		}},
	{Pc, "--dac-timing", "beam|frame",
		"when a DAC write or a store to video memory\n"
		"shows: from the dot the beam is at, as on a VGA (beam, the\n"
		"default), or in the whole of the frame handed over at the\n"
		"next vertical sync (frame)",
		ToEvery,
		[](Options& o, std::string_view v) {
			// Both words are checked first, so the choice below can take whatever is not beam as
			// frame.
			if (v != "beam" && v != "frame") {
				return "--dac-timing takes beam or frame, not " + quoted(v);
			}
			o.run.machine.dac_timing = v == "beam" ? machine::DacTiming::Beam : machine::DacTiming::Frame;
			return std::string();
		}},

	{General, "--help", "", "show this text", ToNone,
		[](Options& o, std::string_view) {
			// Parsing goes on after this, so a bad option later on still gives its error instead
			// of the help. Of --help and --version, the last one given wins.
			o.action = Action::Help;
			return std::string();
		}},
	{General, "--version", "", "show the version", ToNone,
		[](Options& o, std::string_view) {
			o.action = Action::Version;
			return std::string();
		}},
};

// Names must match in full; -h is the one short form and gets the row of --help. Gives null for an
// unknown name.
const Option* find(std::string_view name)
{
	if (name == "-h") {
		name = "--help";
	}
	for (const Option& option : Table) {
		if (option.name == name) {
			return &option;
		}
	}
	return nullptr;
}

// Automatic has no option of its own and gives an empty string, so check_front_end words that case
// itself.
std::string_view front_end_option(FrontEndChoice choice)
{
	switch (choice) {
	case FrontEndChoice::Headless:
		return "--headless";
	case FrontEndChoice::Window:
		return "--window";
	case FrontEndChoice::Terminal:
		return "--terminal";
	case FrontEndChoice::Automatic:
		break;
	}
	return "";
}

// Automatic becomes the window or the terminal, not headless, so it stands for both live bits and
// an option passes if it works with either.
unsigned bit_of(FrontEndChoice choice)
{
	switch (choice) {
	case FrontEndChoice::Headless:
		return ToHeadless;
	case FrontEndChoice::Window:
		return ToWindow;
	case FrontEndChoice::Terminal:
		return ToTerminal;
	case FrontEndChoice::Automatic:
		break;
	}
	return ToLive;
}

// "--headless" or "--window or --terminal": where an option applies.
std::string where(unsigned applies)
{
	std::string names;
	for (const FrontEndChoice choice : {FrontEndChoice::Headless, FrontEndChoice::Window, FrontEndChoice::Terminal}) {
		if ((applies & bit_of(choice)) != 0) {
			names += (names.empty() ? "" : " or ") + std::string(front_end_option(choice));
		}
	}
	return names;
}

} // namespace

// On an error, the options hold whatever was set before it, so a caller must look at error first.
ParseResult parse_options(const std::vector<std::string_view>& arguments)
{
	ParseResult result;
	Options& options = result.options;
	std::string_view front_end_given;
	for (std::size_t next = 0; next < arguments.size();) {
		std::string_view argument = arguments[next++];
		std::optional<std::string_view> value;
		// Splits at the first equals sign, so "--record=a=b.gif" has the value a=b.gif.
		// "--record=" has an empty value, which counts as given and goes to the setter.
		if (const std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
			value = argument.substr(equals + 1);
			argument = argument.substr(0, equals);
		}
		const Option* option = find(argument);
		if (option == nullptr) {
			// This is still the user's own text, so it is escaped. The messages further down print
			// argument as it is, since by then it equals a name in Table or -h.
			result.error = "unknown option '" + frontends::escaped(argument) + "' (see --help)";
			return result;
		}
		if (option->value.empty() && value) {
			result.error = std::string(argument) + " takes no value";
			return result;
		}
		// A value is the next argument, unless that is another option: a value that starts
		// with "--" is given as --name=VALUE.
		if (!option->value.empty() && !value) {
			// Only a leading "--" rules the next argument out, so "-" passes as a value, as
			// --keys-file and --record need.
			if (next >= arguments.size() || arguments[next].starts_with("--")) {
				result.error
					= std::string(argument) + " needs a value: " + std::string(argument) + " " + std::string(option->value);
				return result;
			}
			value = arguments[next++];
		}
		const FrontEndChoice before = options.front_end;
		if (std::string error = option->set(options, value.value_or("")); !error.empty()) {
			result.error = std::move(error);
			return result;
		}
		// Only a change from one named front end to another is a clash: --window twice passes,
		// while --window --headless fails, with front_end_given supplying the first name.
		if (options.front_end != before && before != FrontEndChoice::Automatic) {
			result.error = std::string(front_end_given) + " and " + std::string(option->name)
				+ " name two front ends: give one";
			return result;
		}
		if (options.front_end != before) {
			front_end_given = option->name;
		}
		// The name comes from Table rather than the argument, so it lasts as long as the program
		// and -h is kept as --help.
		options.given.push_back(option->name);
	}
	const auto given = [&](std::string_view name) {
		return std::find(options.given.begin(), options.given.end(), name) != options.given.end();
	};
	// Tested after the loop, so either order is caught; otherwise the later script would silently
	// replace the earlier.
	if (given("--keys") && given("--keys-file")) {
		result.error = "--keys and --keys-file both give the key script: give one";
		return result;
	}
	// Equal times are refused too: from 5 to 5 leaves no time to record.
	if (options.run.record.to <= options.run.record.from) {
		result.error = "--record-to must come after --record-from";
		return result;
	}
	// With --help or --version no front end will run, so none is checked. While the choice is
	// still automatic, main makes this check once it has picked one.
	if (options.action == Action::Run && options.front_end != FrontEndChoice::Automatic) {
		result.error = check_front_end(options, options.front_end);
	}
	return result;
}

// Gives the message for the first option, in command-line order, that does not work with
// front_end, or an empty string when none is in the way.
std::string check_front_end(const Options& options, FrontEndChoice front_end)
{
	const unsigned chosen = bit_of(front_end);
	for (const std::string_view name : options.given) {
		const Option* option = find(name);
		// ToNone has to be let through first, as 0 & chosen is 0 and --window would refuse itself.
		// --save-keys has 2 | 4 = 6: with --headless 6 & 1 is 0, an error, and with --window 6 & 2
		// is 2, which passes.
		if (option != nullptr && option->applies != ToNone && (option->applies & chosen) == 0) {
			const std::string_view as = front_end == FrontEndChoice::Automatic ? "the window or the terminal"
																			   : front_end_option(front_end);
			return std::string(name) + " does not apply to " + std::string(as) + ": it works with "
				+ where(option->applies);
		}
	}
	return {};
}

// Lists the forms in Table order; an empty value form means that the option takes none.
std::vector<OptionForm> option_forms()
{
	std::vector<OptionForm> forms;
	for (const Option& option : Table) {
		forms.push_back({option.name, option.value});
	}
	return forms;
}

std::string help_text()
{
	constexpr std::size_t HelpColumn = 25;
	std::string text = "Usage: palette-show [OPTIONS]\n"
					   "\n"
					   "A demonstration of VGA palette effects, run on an emulated PC.\n";
	// No section has this heading, so the first row starts a section and no note is printed before
	// it.
	std::string_view section = "-";
	for (const Option& option : Table) {
		if (option.section != section) {
			// section still names the one just finished, so its note lands below its options; this
			// loop must run before section is set to the new one.
			for (const SectionNote& note : Notes) {
				if (note.section == section) {
					text += note.note;
				}
			}
			section = option.section;
			text += "\n";
			if (!section.empty()) {
				text += std::string(section) + "\n";
			}
		}
		std::string lead = "  " + std::string(option.name);
		if (!option.value.empty()) {
			lead += " " + std::string(option.value);
		}
		// Pads to the help column if at least two spaces fit: "  --window" has 10 characters and
		// gets 15 more. "  --colors auto|24bit|256" already has 25, so it gets two spaces and its
		// first help line starts two places further right than the rest.
		lead += lead.size() + 2 <= HelpColumn ? std::string(HelpColumn - lead.size(), ' ') : "  ";
		std::string_view help = option.help;
		for (bool first = true; !help.empty(); first = false) {
			// The last line has no line end, and find then gives npos, which min turns into the
			// length of what is left.
			const std::size_t end = std::min(help.find('\n'), help.size());
			text += (first ? lead : std::string(HelpColumn, ' ')) + std::string(help.substr(0, end)) + "\n";
			// Drops the line and its line end. On the last line end + 1 is past the size, which
			// remove_prefix does not allow, so min takes just what is left and the loop ends.
			help.remove_prefix(std::min(end + 1, help.size()));
		}
	}
	// The exit statuses are written out by hand here, so a change to their values has to be
	// repeated in this text.
	text += "\n"
			"The show waits for a key four times: on the opening screen, in the fade-in, in the\n"
			"blue cycling and on the closing screen, whose key ends the program; a headless run's\n"
			"--keys types all four, e.g. --keys \"Enter@1 Space@3 Space@5 x@8\".\n"
			"\n"
			"Exit status: the program's own (the code of the last key read), 130 after Ctrl-C or\n"
			"Ctrl-Break (or SIGINT, or the window closed), 143 after SIGTERM, 129 after SIGHUP,\n"
			"2 for a bad command line, a file that cannot be made or no front end to start, 3\n"
			"when the program waits for a key that no script will type, 1 when a file could\n"
			"not be written once the run was under way.\n";
	return text;
}

} // namespace app
