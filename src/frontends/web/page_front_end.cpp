#include "frontends/web/page_front_end.h"

#include <algorithm>
#include <array>
#include <memory>

#include "frontends/common/escaped.h"
#include "frontends/common/host_controls.h"
#include "frontends/common/last_picture.h"
#include "frontends/common/pacer.h"
#include "frontends/common/seconds.h"
#include "frontends/web/keymap.h"

namespace web {

namespace {

// The pacer's clock and sleep are the page's.
class PageTime : public frontends::TimeSource {
public:
	explicit PageTime(Page& page) : page_(page) {}
	Nanoseconds now() override { return page_.now_ns(); }
	void sleep_until(Nanoseconds t) override { page_.sleep_until(t); }

private:
	Page& page_;
};

constexpr int MaxPixels = machine::TextColumns * machine::CellWidth * machine::TextRows * machine::CellHeight;
static_assert(MaxPixels >= machine::VisibleDots * machine::VisibleLines);

class PageFrontEnd : public machine::FrontEnd {
public:
	PageFrontEnd(const Options& options, Page& page) : options_(options), page_(page), time_(page), pacer_(time_)
	{
		std::sort(pauses_.begin(), pauses_.end());
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		pacer_.wait_until(frame.time);
		take_input(machine);
		keep(frame);
		const machine::Ticks next = machine::frame_start(frame.number + 1);
		bool pause_point = false;
		while (next_pause_ < pauses_.size() && pauses_[next_pause_] < next) {
			pause_point = true;
			++next_pause_;
		}
		if (pause_point || pause_requested_) {
			pause(machine);
		}
	}

	void console(machine::Machine&, std::string_view bytes) override { page_.console(bytes); }

	bool key_can_come(machine::Machine&, bool blocking) override { return !options_.scripted || !blocking; }

private:
	void take_input(machine::Machine& machine)
	{
		while (const auto input = page_.next_input()) {
			handle(machine, *input);
		}
	}

	// Returns true when the input ends a pause.
	bool handle(machine::Machine& machine, const PageInput& input)
	{
		if (input.kind == PageInput::Kind::Resume) {
			return true;
		}
		const MappedKey mapped = map_key(input.code, input.key, input.modifiers);
		if (controls_.paused()) {
			// The pause ends at the next key and keeps it for itself, as a PC's BIOS does.
			return !mapped.modifier;
		}
		switch (mapped.host) {
		case HostKey::Pause:
			pause_requested_ = true;
			return false;
		case HostKey::FastForward:
			controls_.apply(frontends::HostCommand::FastForward);
			pacer_.set_speed(controls_.speed());
			page_.speed(controls_.speed());
			return false;
		case HostKey::None:
			break;
		}
		if (mapped.press && !options_.scripted) {
			machine.type_key(*mapped.press, machine.now());
		}
		return false;
	}

	void pause(machine::Machine& machine)
	{
		pause_requested_ = false;
		controls_.apply(frontends::HostCommand::Pause);
		page_.paused(true);
		bool resumed = false;
		while (!resumed) {
			page_.wait_for_input();
			while (!resumed) {
				const auto input = page_.next_input();
				if (!input) {
					break;
				}
				resumed = handle(machine, *input);
			}
		}
		controls_.apply(frontends::HostCommand::Resume);
		page_.paused(false);
		// Keys that came with the resume go to the PC; the time paused is not made up.
		take_input(machine);
		pacer_.restart();
	}

	// Hands the page the frame's picture, drawn again only when something on it changed.
	void keep(const machine::Frame& frame)
	{
		const bool graphics = frame.mode == machine::VideoMode::Graphics;
		// A frame whose colours changed under the beam is drawn anew, at its exact size.
		const bool same_screen = last_.same(frame);
		const machine::PictureSize size = machine::exact_size(frame);
		const int width = size.width;
		const int height = size.height;
		if (!same_screen && !frame.one_palette()) {
			last_.forget();
			const auto count = static_cast<std::size_t>(width * height);
			machine::render_picture(frame, width, height, pixels_.data());
			for (std::size_t i = 0; i < count; ++i) {
				const machine::Rgb c = machine::unpack(pixels_[i]);
				std::uint8_t* out = rgba_.data() + i * 4;
				out[0] = c.red;
				out[1] = c.green;
				out[2] = c.blue;
				out[3] = 0xFF;
			}
		} else if (!same_screen) {
			last_.keep(frame);
			const auto count = static_cast<std::size_t>(width * height);
			machine::render_indices(frame, indices_.data());
			for (std::size_t i = 0; i < count; ++i) {
				const machine::Rgb& c = frame.colours[indices_[i]];
				std::uint8_t* out = rgba_.data() + i * 4;
				out[0] = c.red;
				out[1] = c.green;
				out[2] = c.blue;
				out[3] = 0xFF;
			}
		}
		page_.show(Picture{rgba_.data(), width, height, frame.number, frame.time, !same_screen, graphics});
	}

	const Options& options_;
	Page& page_;
	PageTime time_;
	frontends::Pacer pacer_;
	std::vector<machine::Ticks> pauses_ = options_.pauses;
	std::size_t next_pause_ = 0;
	bool pause_requested_ = false;
	frontends::HostControls controls_;

	std::array<std::uint8_t, MaxPixels> indices_{};
	std::array<std::uint32_t, MaxPixels> pixels_{};
	std::array<std::uint8_t, MaxPixels * 4> rgba_{};
	frontends::LastPicture last_;
};

} // namespace

std::variant<Options, std::string> parse_options(bool has_keys, std::string_view keys, std::string_view pauses)
{
	Options options;
	options.scripted = has_keys;
	if (has_keys) {
		auto parsed = frontends::parse_key_script(keys);
		if (const auto* error = std::get_if<frontends::ScriptError>(&parsed)) {
			return "bad key script item '" + frontends::escaped(error->item) + "': " + error->reason;
		}
		options.keys = std::get<std::vector<frontends::ScriptedKey>>(std::move(parsed));
	}
	for (const std::string_view item : frontends::split_items(pauses)) {
		const auto at = frontends::parse_seconds(item);
		if (!at) {
			return "bad pause time '" + frontends::escaped(item) + "': expected seconds, e.g. 4.5";
		}
		options.pauses.push_back(*at);
	}
	return options;
}

machine::RunResult run(const Options& options, Page& page, machine::ProgramEntry program)
{
	machine::Machine machine(options.machine);
	// About 2.6 MB of picture buffers: on the heap, not the stack.
	auto front_end = std::make_unique<PageFrontEnd>(options, page);
	machine.set_front_end(front_end.get());
	for (const frontends::ScriptedKey& key : options.keys) {
		machine.type_key(key.key, key.at);
	}
	return machine.run(program);
}

} // namespace web
