#include "app/options.h"

#include <optional>

#include "frontends/common/escaped.h"
#include "frontends/common/seconds.h"
#include "frontends/record/recorder.h"
#include "machine/clock.h"

namespace app {

const char* const HelpText =
	"Usage: palette-show [OPTIONS]\n"
	"\n"
	"A demonstration of VGA palette effects, run on an emulated PC.\n"
	"\n"
	"Front end (without one of these: the window when there is a display):\n"
	"  --window               show the PC in a desktop window at its real speed\n"
	"  --headless             run as fast as possible with no display, typing the keys\n"
	"                         of --keys; the console texts go to standard output\n"
	"  --terminal             show the PC in this terminal at its real speed (also the\n"
	"                         choice when there is no display and this is a terminal)\n"
	"\n"
	"Terminal:\n"
	"  --colors auto|24bit|256  24-bit colour, or the nearest of the 256-colour palette;\n"
	"                         auto (the default) takes 24-bit when COLORTERM is truecolor\n"
	"                         or 24bit or terminfo says RGB (inside tmux: when the client\n"
	"                         has the RGB feature), else 256, and steps down to 256 when\n"
	"                         fewer than 40 frames a second get through\n"
	"  --stats                at the end, print frames sent and bytes a frame to stderr\n"
	"  --full-redraw          send every cell of every frame (to measure what the\n"
	"                         byte savings save)\n"
	"  Keys of the terminal: Ctrl-Z suspends; Ctrl-C is the PC's Ctrl-C.\n"
	"\n"
	"Window:\n"
	"  --square-pixels        show the VGA's pixels square instead of filling a 4:3 screen\n"
	"  --scale N              N times the monitor's size (320x240 or 720x540; with\n"
	"                         --square-pixels 320x200 or 720x400) instead of fitting the window\n"
	"  --fullscreen           start in desktop fullscreen\n"
	"  --screenshot-dir DIR   where the screenshot key saves pictures (default: here)\n"
	"  Keys of the window, never passed to the PC: Alt+Enter fullscreen, Print Screen\n"
	"  screenshot, Shift+Print Screen starts and stops a recording (to --record FILE,\n"
	"  then numbered names beside it; without it palette-show-NNNN.gif in\n"
	"  --screenshot-dir), Pause pauses the PC until the next key (as a PC's BIOS does),\n"
	"  Scroll Lock runs it four times as fast until pressed again.\n"
	"\n"
	"Recording (headless runs and the window):\n"
	"  --record FILE          record the frames shown; the name gives the format: .gif\n"
	"                         (exact colours, 50 frames a second), .apng or .png\n"
	"                         (lossless, every frame at 70.086 Hz), .y4m (raw video)\n"
	"  --record-from SECONDS  start with the frame on screen at this emulated time\n"
	"  --record-to SECONDS    end with the last frame shown before this emulated time\n"
	"  --record-scale N       N times the 4:3 monitor size (320x240, text 720x540) with\n"
	"                         square pixels, instead of the VGA's own 320x200 or 720x400\n"
	"  --gif-fps N            GIF frames a second: 50 (default), 25, 20, 10, 5, 4, 2 or 1\n"
	"  --save-keys FILE       (window, terminal) save the keys pressed with their\n"
	"                         emulated times as a key script for --headless --keys\n"
	"\n"
	"Headless runs:\n"
	"  --keys SCRIPT          key presses at emulated times: KEY@SECONDS items separated\n"
	"                         by spaces or commas, e.g. \"Enter@2 Space@5 Up@9 x@12\";\n"
	"                         KEY is a printable character or one of Enter Esc Space Tab\n"
	"                         Backspace Up Down Left Right Home End PgUp PgDn Ins Del\n"
	"                         F1-F12 Ctrl-C Ctrl-Break (any case), or any word the BIOS\n"
	"                         stores as four hex digits and h, scan code first: 1E01h@3\n"
	"                         is Ctrl+A at 3 s\n"
	"  --max-seconds N        end a run still waiting for a key after N emulated seconds\n"
	"                         with no keys left (default 600)\n"
	"  --trace FILE           write every machine event as JSON Lines\n"
	"  --screenshot T:FILE    write the frame displayed at T seconds as PNG (repeatable)\n"
	"  --dump-vram FILE       write the 64,000-byte frame buffer as it stands when the\n"
	"                         program leaves mode 13h\n"
	"\n"
	"Emulated PC:\n"
	"  --io-us MICROSECONDS   time one port access or DOS/BIOS call takes (default 3.416:\n"
	"                         a 256-colour palette upload then lasts 3.5 ms)\n"
	"  --dac-timing beam|frame\n"
	"                         when a DAC write shows: from the dot the beam is at, as on\n"
	"                         a VGA (beam, the default), or in the whole of the frame\n"
	"                         handed over at the next vertical sync (frame)\n"
	"\n"
	"  --help                 show this text\n"
	"  --version              show the version\n"
	"\n"
	"Exit status: the program's own (the code of the last key read), 130 after Ctrl-C or\n"
	"Ctrl-Break, 2 for a bad command line, 3 when the program waits for a key that no\n"
	"script will type, 1 when a file could not be written.\n";

const char* const VersionText = "palette-show 0.1.0\n";

namespace {

// A value given as "--name VALUE" or "--name=VALUE".
struct Cursor {
	const std::vector<std::string_view>& arguments;
	std::size_t next = 0;

	std::optional<std::string_view> value(std::string_view name, std::optional<std::string_view> inline_value,
		std::string& error)
	{
		if (inline_value) {
			return inline_value;
		}
		if (next >= arguments.size()) {
			error = std::string(name) + " needs a value";
			return std::nullopt;
		}
		return arguments[next++];
	}
};

bool parse_screenshot(std::string_view text, headless::Screenshot& shot, std::string& error)
{
	const std::size_t colon = text.find(':');
	const auto at = colon == std::string_view::npos ? std::nullopt : frontends::parse_seconds(text.substr(0, colon));
	if (!at || colon + 1 >= text.size()) {
		error = "--screenshot takes SECONDS:FILE, not '" + frontends::escaped(text) + "'";
		return false;
	}
	if (*at < machine::FirstFrameAt) {
		error = "--screenshot " + frontends::escaped(text) + ": the first frame is shown at "
			+ frontends::format_seconds(machine::FirstFrameAt) + " s";
		return false;
	}
	shot = {*at, std::string(text.substr(colon + 1))};
	return true;
}

} // namespace

ParseResult parse_options(const std::vector<std::string_view>& arguments)
{
	ParseResult result;
	Options& options = result.options;
	std::string& error = result.error;
	Cursor cursor{arguments};
	while (cursor.next < arguments.size() && error.empty()) {
		std::string_view argument = arguments[cursor.next++];
		std::optional<std::string_view> inline_value;
		if (const std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
			inline_value = argument.substr(equals + 1);
			argument = argument.substr(0, equals);
		}
		const auto flag = [&]() {
			if (inline_value) {
				error = std::string(argument) + " takes no value";
			}
		};
		if (argument == "--help" || argument == "-h") {
			flag();
			options.action = Action::Help;
		} else if (argument == "--version") {
			flag();
			options.action = Action::Version;
		} else if (argument == "--headless") {
			flag();
			options.front_end = FrontEndChoice::Headless;
		} else if (argument == "--window") {
			flag();
			options.front_end = FrontEndChoice::Window;
		} else if (argument == "--square-pixels") {
			flag();
			options.window.square_pixels = true;
		} else if (argument == "--fullscreen") {
			flag();
			options.window.fullscreen = true;
		} else if (argument == "--scale") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				const int scale = value->size() == 1 && (*value)[0] >= '1' && (*value)[0] <= '9' ? (*value)[0] - '0' : 0;
				if (scale == 0) {
					error = "--scale takes a whole number from 1 to 9, not '" + frontends::escaped(*value) + "'";
				} else {
					options.window.scale = scale;
				}
			}
		} else if (argument == "--screenshot-dir") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				options.window.screenshot_directory = std::string(*value);
			}
		} else if (argument == "--terminal") {
			flag();
			options.front_end = FrontEndChoice::Terminal;
		} else if (argument == "--colors") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				if (*value == "auto") {
					options.terminal.colours = terminal::ColourChoice::Automatic;
				} else if (*value == "24bit") {
					options.terminal.colours = terminal::ColourChoice::TrueColour;
				} else if (*value == "256") {
					options.terminal.colours = terminal::ColourChoice::Palette256;
				} else {
					error = "--colors takes auto, 24bit or 256, not '" + frontends::escaped(*value) + "'";
				}
			}
		} else if (argument == "--stats") {
			flag();
			options.terminal.stats = true;
		} else if (argument == "--full-redraw") {
			flag();
			options.terminal.full_redraw = true;
		} else if (argument == "--keys") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				auto parsed = frontends::parse_key_script(*value);
				if (const auto* bad = std::get_if<frontends::ScriptError>(&parsed)) {
					error = "bad key script item '" + frontends::escaped(bad->item) + "': " + bad->reason;
				} else {
					options.headless.keys = std::get<std::vector<frontends::ScriptedKey>>(std::move(parsed));
				}
			}
		} else if (argument == "--trace") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				options.headless.trace_path = std::string(*value);
			}
		} else if (argument == "--screenshot") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				headless::Screenshot shot;
				if (parse_screenshot(*value, shot, error)) {
					options.headless.screenshots.push_back(shot);
				}
			}
		} else if (argument == "--dump-vram") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				options.headless.dump_vram_path = std::string(*value);
			}
		} else if (argument == "--record") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				if (!record::format_of(*value)) {
					error = "--record " + frontends::escaped(*value) + ": the name must end in .gif, .apng, .png or .y4m";
				} else {
					options.headless.record.path = std::string(*value);
					options.window.record.path = std::string(*value);
				}
			}
		} else if (argument == "--record-from" || argument == "--record-to") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				const auto ticks = frontends::parse_seconds(*value);
				if (!ticks) {
					error = std::string(argument) + " takes a number of seconds, not '" + frontends::escaped(*value) + "'";
				} else if (argument == "--record-from") {
					options.headless.record.from = *ticks;
					options.window.record.from = *ticks;
				} else {
					options.headless.record.to = *ticks;
					options.window.record.to = *ticks;
				}
			}
		} else if (argument == "--record-scale") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				const int scale = value->size() == 1 && (*value)[0] >= '1' && (*value)[0] <= '9' ? (*value)[0] - '0' : 0;
				if (scale == 0) {
					error = "--record-scale takes a whole number from 1 to 9, not '" + frontends::escaped(*value) + "'";
				} else {
					options.headless.record.scale = scale;
					options.window.record.scale = scale;
				}
			}
		} else if (argument == "--gif-fps") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				// A GIF frame lasts whole hundredths of a second, at least two.
				int fps = 0;
				for (const char c : *value) {
					fps = c >= '0' && c <= '9' && fps < 100 ? fps * 10 + (c - '0') : 1000;
				}
				if (fps < 1 || fps > 50 || 100 % fps != 0) {
					error = "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not '" + frontends::escaped(*value) + "'";
				} else {
					options.headless.record.gif_frame_cs = 100 / fps;
					options.window.record.gif_frame_cs = 100 / fps;
				}
			}
		} else if (argument == "--save-keys") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				options.window.save_keys_path = std::string(*value);
				options.terminal.save_keys_path = std::string(*value);
			}
		} else if (argument == "--max-seconds") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				const auto ticks = frontends::parse_seconds(*value);
				if (!ticks) {
					error = "--max-seconds takes a number of seconds, not '" + frontends::escaped(*value) + "'";
				} else {
					options.headless.max_time = *ticks;
				}
			}
		} else if (argument == "--io-us") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				// Microseconds read as seconds are a millionth of the ticks.
				const auto ticks = frontends::parse_seconds(*value);
				const machine::Ticks io = ticks ? (*ticks + 500'000) / 1'000'000 : 0;
				if (io == 0 || io > machine::TicksPerSecond) {
					error = "--io-us takes a time from 0.008 to 1000000 microseconds, not '" + frontends::escaped(*value) + "'";
				} else {
					options.headless.machine.io_ticks = io;
					options.window.machine.io_ticks = io;
					options.terminal.machine.io_ticks = io;
				}
			}
		} else if (argument == "--dac-timing") {
			if (const auto value = cursor.value(argument, inline_value, error)) {
				if (*value != "beam" && *value != "frame") {
					error = "--dac-timing takes beam or frame, not '" + std::string(*value) + "'";
				} else {
					const auto timing = *value == "beam" ? machine::DacTiming::Beam : machine::DacTiming::Frame;
					options.headless.machine.dac_timing = timing;
					options.window.machine.dac_timing = timing;
					options.terminal.machine.dac_timing = timing;
				}
			}
		} else {
			error = "unknown option '" + frontends::escaped(argument) + "' (see --help)";
		}
	}
	if (error.empty() && options.headless.record.to <= options.headless.record.from) {
		error = "--record-to must come after --record-from";
	}
	return result;
}

} // namespace app
