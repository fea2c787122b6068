// The page in the browser: the page's functions are JavaScript (page_library.js), the run
// starts from the page's script through web_run. The two sleeping functions suspend the whole
// program and return to the browser; the page's frame loop resumes it.

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "frontends/web/page_front_end.h"
#include "show/main.h"

extern "C" {
double page_now_ms();
void page_sleep_until(double due_ms);
void page_wait_for_input();
int page_next_input(char* code, int code_size, char* key, int key_size);
void page_show(const std::uint8_t* rgba, int width, int height, double number, double time_s, int changed,
	int graphics);
void page_console(const char* bytes, int length);
void page_paused(int on);
void page_speed(int times);
void page_ended(int status, const char* reason, const char* message);
}

namespace web {

namespace {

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
		input.kind = (got >> 8) != 0 ? PageInput::Kind::Resume : PageInput::Kind::Key;
		input.code = code;
		input.key = key;
		input.modifiers = static_cast<std::uint8_t>(got & 0xFF);
		return input;
	}

	void show(const Picture& picture) override
	{
		page_show(picture.rgba, picture.width, picture.height, static_cast<double>(picture.number),
			machine::to_seconds(picture.time), picture.changed ? 1 : 0, picture.graphics ? 1 : 0);
	}

	void console(std::string_view bytes) override { page_console(bytes.data(), static_cast<int>(bytes.size())); }

	void paused(bool on) override { page_paused(on ? 1 : 0); }

	void speed(int times) override { page_speed(times); }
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

} // namespace

} // namespace web

// Runs the show once; the page hears of the end through page_ended. has_keys: the address
// carried a key script (keys), which makes the run a scripted one.
extern "C" EMSCRIPTEN_KEEPALIVE void web_run(int has_keys, const char* keys, const char* pauses)
{
	auto parsed = web::parse_options(has_keys != 0, keys, pauses);
	if (const auto* error = std::get_if<std::string>(&parsed)) {
		page_ended(-1, "bad-address", error->c_str());
		return;
	}
	web::BrowserPage page;
	const machine::RunResult result = web::run(std::get<web::Options>(parsed), page, show::main);
	page_ended(result.status, web::reason_name(result.reason), result.message.c_str());
}
