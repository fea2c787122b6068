// The page in the browser: the page's functions are JavaScript (page_library.js), the run
// starts from the page's script through web_run. The two sleeping functions suspend the whole
// program and return to the browser; the page's frame loop resumes it. While the program
// sleeps the page may call the other web_ functions, which never sleep: the screenshot, the
// inspector's questions about the frame on the page, and (in an instance of its own) the
// palettogram.

#include <emscripten.h>

#include <array>
#include <span>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/live/time_steps.h"
#include "frontends/picture/inspector.h"
#include "frontends/live/host_notices.h"
#include "frontends/session/host_help.h"
#include "frontends/session/key_script.h"
#include "frontends/text/seconds.h"
#include "frontends/web/page_front_end.h"
#include "show/main.h"

extern "C" {
double page_now_ms();
void page_sleep_until(double due_ms);
void page_wait_for_input();
int page_next_input(char* code, int code_size, char* key, int key_size);
void page_show(const std::uint8_t* rgba, int width, int height, double number, double time_s, int changed,
	int graphics, int waiting, const char* text, int text_length);
void page_console(const char* bytes, int length);
void page_paused(int on);
void page_speed(int times);
void page_rate(int quarters);
void page_behind(int on);
void page_key_typed(int word, int ctrl_break, double at_ticks, double frame, int scripted);
void page_go_back(double frame);
void page_go_on(double frame, const double* keys, int count);
void page_keys_kept(double frame, const double* keys, int count);
void page_went_on(double frame);
void page_phase(double frame);
void page_screenshot(const char* bytes, int length, const char* seconds);
void page_palettogram(const char* bytes, int length);
void page_ended(int status, const char* reason, const char* message);
}

namespace web {

namespace {

// Each key as four numbers: its word, Ctrl-Break, its tick and the frame it came in.
std::vector<double> numbers_of(std::span<const frontends::ScriptedKey> keys)
{
	std::vector<double> numbers;
	for (const frontends::ScriptedKey& key : keys) {
		numbers.insert(numbers.end(), {static_cast<double>(key.key.word), key.key.ctrl_break ? 1.0 : 0.0,
			static_cast<double>(key.at), static_cast<double>(frontends::frame_on_screen_at(key.at))});
	}
	return numbers;
}

class BrowserPage : public Page {
public:
	std::int64_t now_ns() override { return static_cast<std::int64_t>(page_now_ms() * 1e6); }

	void sleep_until(std::int64_t t_ns) override { page_sleep_until(static_cast<double>(t_ns) / 1e6); }

	void wait_for_input() override { page_wait_for_input(); }

	std::optional<PageInput> next_input() override
	{
		char code[32];
		char key[32];
		const int got = page_next_input(code, sizeof code, key, sizeof key);
		if (got < 0) {
			return std::nullopt;
		}
		PageInput input;
		input.kind = static_cast<PageInput::Kind>(got >> 8);
		input.code = code;
		input.key = key;
		input.modifiers = static_cast<std::uint8_t>(got & 0xFF);
		if (input.kind == PageInput::Kind::Advance || input.kind == PageInput::Kind::Speed) {
			// The frame to go to, or the speed, comes as a decimal number in the code.
			input.frame = std::strtoull(code, nullptr, 10);
		}
		return input;
	}

	void show(const Picture& picture) override
	{
		page_show(picture.rgba, picture.width, picture.height, static_cast<double>(picture.number),
			machine::to_seconds(picture.time), picture.changed ? 1 : 0, picture.graphics ? 1 : 0,
			picture.waiting_for_key ? 1 : 0, picture.text.data(), static_cast<int>(picture.text.size()));
	}

	void console(std::string_view bytes) override { page_console(bytes.data(), static_cast<int>(bytes.size())); }

	void paused(bool on) override { page_paused(on ? 1 : 0); }

	void speed(int times) override { page_speed(times); }

	void rate(int quarters) override { page_rate(quarters); }

	void behind(bool on) override { page_behind(on ? 1 : 0); }

	void key_typed(const machine::KeyPress& key, machine::Ticks at, std::uint64_t frame, bool scripted) override
	{
		page_key_typed(key.word, key.ctrl_break ? 1 : 0, static_cast<double>(at), static_cast<double>(frame),
			scripted ? 1 : 0);
	}

	void go_back(std::uint64_t frame) override { page_go_back(static_cast<double>(frame)); }

	void went_on(std::uint64_t frame) override { page_went_on(static_cast<double>(frame)); }

	void go_on(std::uint64_t frame, std::span<const frontends::ScriptedKey> kept) override
	{
		const std::vector<double> keys = numbers_of(kept);
		page_go_on(static_cast<double>(frame), keys.data(), static_cast<int>(kept.size()));
	}

	void keys_kept(std::uint64_t frame, std::span<const frontends::ScriptedKey> kept) override
	{
		const std::vector<double> keys = numbers_of(kept);
		page_keys_kept(static_cast<double>(frame), keys.data(), static_cast<int>(kept.size()));
	}

	void phase_started(std::uint64_t frame) override { page_phase(static_cast<double>(frame)); }

	void screenshot(std::string_view png, machine::Ticks time) override
	{
		page_screenshot(png.data(), static_cast<int>(png.size()), frontends::format_seconds_exactly(time).c_str());
	}
};

const char* reason_name(machine::EndReason reason)
{
	switch (reason) {
	case machine::EndReason::Returned:
		return "returned";
	case machine::EndReason::Break:
		return "break";
	case machine::EndReason::NoMoreKeys:
		return "no-more-keys";
	case machine::EndReason::Stopped:
		return "stopped";
	}
	return "returned";
}

// This instance's run: its keyboard keys to type again, the frame on the page, and the run,
// kept once it has ended for the time controls to take it up again.
std::vector<frontends::ScriptedKey> replay;
ShownFrame shown;
BrowserPage browser_page;
std::unique_ptr<PageRun> kept_run;

// What the inspector asks for, in buffers the page reads from the module's memory.
std::array<std::uint8_t, 256 * 7 + 5> inspection_bytes{};
std::array<std::int32_t, 16> pointed_numbers{};
std::vector<std::uint8_t> pixel_marks;

// A text of the address as the page hands it over: its UTF-8 bytes and their number, so that
// a NUL in it (%00) is a byte like any other and not its end.
std::string_view text_of(const char* bytes, int length)
{
	return length > 0 ? std::string_view(bytes, static_cast<std::size_t>(length)) : std::string_view();
}

std::variant<Options, std::string> options_of(
	int has_keys, std::string_view keys, std::string_view pauses, std::string_view dac_timing, std::string_view io_us)
{
	auto parsed = parse_options(has_keys != 0, keys, pauses);
	if (auto* options = std::get_if<Options>(&parsed)) {
		std::string error = apply_machine_options(dac_timing, io_us, *options);
		if (!error.empty()) {
			return error;
		}
		options->replay = replay;
	}
	return parsed;
}

} // namespace

} // namespace web

// After the run's end, where a button of the time controls goes from the frame on the page
// (0 a frame back, 1 a frame on, 2 a second back, 3 a second on, 4 the start of the phase);
// -1 before any frame.
extern "C" EMSCRIPTEN_KEEPALIVE double web_step_target(int step)
{
	static constexpr frontends::HostCommand steps[] = {frontends::HostCommand::FrameBack,
		frontends::HostCommand::FrameForward, frontends::HostCommand::SecondBack,
		frontends::HostCommand::SecondForward, frontends::HostCommand::PhaseStart};
	if (!web::shown.frame || step < 0 || step > 4) {
		return -1;
	}
	return static_cast<double>(web::step_target_after_end(web::shown, steps[step]));
}

// A second's step of the time controls, in frames, for the page's timeline to count in.
extern "C" EMSCRIPTEN_KEEPALIVE int web_frames_in_a_second()
{
	return static_cast<int>(frontends::FramesInASecond);
}

// A key of the keyboard to type again at its emulated time (in ticks) in this instance's run.
extern "C" EMSCRIPTEN_KEEPALIVE void web_replay_key(int word, int ctrl_break, double at_ticks)
{
	web::replay.push_back({machine::KeyPress{static_cast<std::uint16_t>(word), ctrl_break != 0},
		static_cast<machine::Ticks>(at_ticks)});
}

// Runs the show once; the page hears of the end through page_ended. has_keys: the address
// carried a key script (keys), which makes the run a scripted one. The address's texts come
// as bytes and lengths; they are read before the program first sleeps, so the page may free
// them once the call returns. go_to: a frame to run to as fast as it goes and pause at, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE void web_run(int has_keys, const char* keys, int keys_length, const char* pauses,
	int pauses_length, const char* dac_timing, int dac_timing_length, const char* io_us, int io_us_length,
	double go_to)
{
	auto parsed = web::options_of(has_keys, web::text_of(keys, keys_length), web::text_of(pauses, pauses_length),
		web::text_of(dac_timing, dac_timing_length), web::text_of(io_us, io_us_length));
	if (const auto* error = std::get_if<std::string>(&parsed)) {
		page_ended(-1, "bad-address", error->c_str());
		return;
	}
	auto& options = std::get<web::Options>(parsed);
	if (go_to >= 0) {
		options.go_to = static_cast<std::uint64_t>(go_to);
	}
	web::kept_run = std::make_unique<web::PageRun>(options, web::browser_page, show::main, &web::shown);
	const machine::RunResult result = web::kept_run->run();
	page_ended(result.status, web::reason_name(result.reason), result.message.c_str());
}

// After the run's end: whether frame target is reached again in this instance, from a
// checkpoint of the run (else the page makes a fresh one).
extern "C" EMSCRIPTEN_KEEPALIVE int web_can_go_back(double target)
{
	return web::kept_run && target >= 0 && web::kept_run->can_go_back(static_cast<std::uint64_t>(target)) ? 1 : 0;
}

// After the run's end: the run taken up again from its checkpoint before frame target, paused
// there, and run on; the page hears of the next end through page_ended, as of the first.
extern "C" EMSCRIPTEN_KEEPALIVE void web_go_back(double target)
{
	const machine::RunResult result = web::kept_run->go_back(static_cast<std::uint64_t>(target));
	page_ended(result.status, web::reason_name(result.reason), result.message.c_str());
}

// The screenshot of the frame on the page, through page_screenshot.
extern "C" EMSCRIPTEN_KEEPALIVE void web_screenshot()
{
	if (web::shown.frame) {
		const std::string png = web::screenshot_png(web::shown);
		page_screenshot(png.data(), static_cast<int>(png.size()),
			frontends::format_seconds_exactly(web::shown.frame->frame().time).c_str());
	}
}

// The inspection of the frame on the page: for each register its colour at the top and at the
// bottom of the frame (red, green, blue, eight-bit) and whether it was written since the frame
// before; then whether the pixel mask is not FFh and the mask, whether an upload was in
// flight and the last register it had written, and whether the frame is mode 13h.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_inspection()
{
	auto& out = web::inspection_bytes;
	out.fill(0);
	if (!web::shown.frame) {
		return out.data();
	}
	const frontends::Inspection inspection = frontends::inspect(web::shown.frame->frame(), web::shown.written);
	for (std::size_t i = 0; i < 256; ++i) {
		const frontends::InspectedRegister& reg = inspection.registers[i];
		std::uint8_t* at = out.data() + i * 7;
		at[0] = reg.first.red;
		at[1] = reg.first.green;
		at[2] = reg.first.blue;
		at[3] = reg.last.red;
		at[4] = reg.last.green;
		at[5] = reg.last.blue;
		at[6] = reg.written ? 1 : 0;
	}
	std::uint8_t* tail = out.data() + 256 * 7;
	tail[0] = inspection.pixel_mask ? 1 : 0;
	tail[1] = inspection.pixel_mask.value_or(0xFF);
	tail[2] = inspection.upload_reached ? 1 : 0;
	tail[3] = inspection.upload_reached.value_or(0);
	tail[4] = inspection.mode == machine::VideoMode::Graphics ? 1 : 0;
	return out.data();
}

// Pixel x, y of the mode's picture (320 x 200, or 720 x 400 text dots) in the frame on the
// page: 1 (or 0 outside the picture), x, y, index, its colour in eight and in six bits, then
// for text mode 1, row, column, character, attribute, and whether the dot is the foreground.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* web_point(int x, int y)
{
	auto& out = web::pointed_numbers;
	out.fill(0);
	if (!web::shown.frame) {
		return out.data();
	}
	const auto pointed = frontends::point_at(web::shown.frame->frame(), x, y);
	if (!pointed) {
		return out.data();
	}
	out = {1, pointed->x, pointed->y, pointed->index, pointed->colour.red, pointed->colour.green, pointed->colour.blue,
		pointed->six_bit.red, pointed->six_bit.green, pointed->six_bit.blue, pointed->text ? 1 : 0, pointed->row,
		pointed->column, pointed->character, pointed->attribute, pointed->foreground ? 1 : 0};
	return out.data();
}

// The pixels of the mode's picture in the frame on the page that show register index, one
// byte each (1 where they do), rows top down; empty before any frame.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_pixels_of(int index)
{
	web::pixel_marks.clear();
	if (web::shown.frame) {
		web::pixel_marks = frontends::pixels_of(web::shown.frame->frame(), static_cast<std::uint8_t>(index));
	}
	return web::pixel_marks.data();
}

// The palettogram of the run from power-on to frame until (the keys of the address and those
// given by web_replay_key), through page_palettogram. For an instance of its own: the run
// starts from the program as loaded.
extern "C" EMSCRIPTEN_KEEPALIVE void web_palettogram(int has_keys, const char* keys, int keys_length,
	const char* dac_timing, int dac_timing_length, const char* io_us, int io_us_length, double until)
{
	auto parsed = web::options_of(has_keys, web::text_of(keys, keys_length), {},
		web::text_of(dac_timing, dac_timing_length), web::text_of(io_us, io_us_length));
	if (const auto* error = std::get_if<std::string>(&parsed)) {
		page_ended(-1, "bad-address", error->c_str());
		return;
	}
	const std::string png
		= web::palettogram_png(std::get<web::Options>(parsed), show::main, static_cast<std::uint64_t>(until));
	page_palettogram(png.data(), static_cast<int>(png.size()));
}

namespace web {
namespace {
// The keys of a link to the frame on the page, handed over one by one before web_share_script.
std::vector<frontends::ScriptedKey> shared_keys;
std::string shared_text;
} // namespace
} // namespace web

// A key of the keyboard for the link to this frame, at its emulated time (in ticks).
extern "C" EMSCRIPTEN_KEEPALIVE void web_share_key(int word, int ctrl_break, double at_ticks)
{
	web::shared_keys.push_back({machine::KeyPress{static_cast<std::uint16_t>(word), ctrl_break != 0},
		static_cast<machine::Ticks>(at_ticks)});
}

// The keys handed over as a key script, as --save-keys writes it but an item a comma, each at
// its time to the nanosecond, which the script reads back to the tick; the keys are then
// forgotten.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_share_script()
{
	std::string script = frontends::format_key_script(web::shared_keys);
	web::shared_keys.clear();
	for (char& c : script) {
		if (c == '\n') {
			c = ',';
		}
	}
	if (!script.empty()) {
		script.pop_back();
	}
	web::shared_text = std::move(script);
	return web::shared_text.c_str();
}

// The emulated seconds of the frame on the page to the nanosecond: a pause at that time shows
// that very frame. Empty before the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_shown_seconds()
{
	web::shared_text = web::shown.frame ? frontends::format_seconds_exactly(web::shown.frame->frame().time) : "";
	return web::shared_text.c_str();
}

// The host's texts as every live front end shows them, for the page to show over its picture:
// 0 the warning of flashing colours, 1 the hint of the first seconds, 2 the title of the keys'
// help, 3 the page's keys as lines of "keys\tdoes" (the recording keys left out: the page
// records nothing), 4 the notice of a pause, 5 the notice of speed arg, 6 how long a notice
// shows and 7 how long the hint shows, in milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_host_text(int which, int arg)
{
	std::string& text = web::shared_text;
	switch (which) {
	case 0:
		text = frontends::PhotosensitivityNotice;
		break;
	case 1:
		text = frontends::KeyHelpHint;
		break;
	case 2:
		text = frontends::KeyHelpTitle;
		break;
	case 3:
		text.clear();
		for (const frontends::KeyHelp& key : frontends::key_help(frontends::KeySet::Page)) {
			const std::string_view keys = key.keys;
			if (keys.starts_with("Shift+F4")) {
				continue;
			}
			text += std::string(keys == "F12" ? "F12, F9" : keys) + "\t" + key.does + "\n";
		}
		break;
	case 4:
		text = frontends::paused_notice(frontends::KeySet::Page);
		break;
	case 5:
		text = frontends::speed_notice(arg);
		break;
	case 6:
		text = std::to_string(static_cast<int>(frontends::NoticeSeconds * 1000));
		break;
	case 7:
		text = std::to_string(static_cast<int>(frontends::KeyHintSeconds * 1000));
		break;
	default:
		text.clear();
	}
	return text.c_str();
}
