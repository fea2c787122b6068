#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/machine.h"
#include "machine/vga/frame.h"
#include "show/main.h"

// The show's start: Enter on the opening screen sets mode 13h, blackens the DAC and draws the
// fan, all while some frame is being drawn. Whenever in the frame Enter comes, nothing of the
// fan shows before the fade-in has lifted it: no frame until the fade-in's second step shows a
// level above 2, and the frame of the mode set is black from the mode set's dot on.
namespace machine {
namespace {

constexpr KeyPress Enter{0x1C0D};

// When the mode set came and when the fade-in's third upload began: the blackout and two steps
// of the fade-in are 768 colour registers after the mode set.
class Watch : public Observer {
public:
	Ticks mode_set_at = 0;
	Ticks third_step_at = 0;
	void mode_set(const Machine& m, std::uint16_t ax, bool) override
	{
		if ((ax & 0x7F) == 0x13) {
			mode_set_at = m.now();
			graphics_ = true;
		}
	}
	void dac_write(Ticks t, const DacTransfer&) override
	{
		if (graphics_ && ++writes_ == 3 * 256 + 1) {
			third_step_at = t;
		}
	}

private:
	bool graphics_ = false;
	int writes_ = 0;
};

struct Seen {
	std::uint64_t number = 0;
	Ticks time = 0;
	VideoMode mode = VideoMode::Text;
	int brightest = 0;       // the largest eight-bit level of any dot
	int lit_after_blank = 0; // dots not black from blank_from on
	Ticks blank_from = NeverBlank;
};

class Keep : public FrontEnd {
public:
	std::vector<Seen> seen;
	void frame(Machine& m, const Frame& f) override
	{
		Seen s{f.number, f.time, f.mode, 0, 0, f.blank_from};
		const int across = f.mode == VideoMode::Text ? 720 : 640;
		dots_.resize(static_cast<std::size_t>(across * 400));
		render_picture(f, across, 400, dots_.data());
		const BeamPosition blank = f.blank_from == NeverBlank ? BeamPosition{400, 0} : first_shown(f.blank_from, f.mode);
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < across; ++d) {
				const Rgb c = unpack(dots_[static_cast<std::size_t>(line * across + d)]);
				s.brightest = std::max({s.brightest, int{c.red}, int{c.green}, int{c.blue}});
				const bool after = line > blank.line || (line == blank.line && d >= blank.dot);
				s.lit_after_blank += after && (c.red != 0 || c.green != 0 || c.blue != 0);
			}
		}
		seen.push_back(s);
		if (f.mode == VideoMode::Graphics && ++graphics_frames_ == 6) {
			m.stop(0, "");
		}
	}

private:
	std::vector<std::uint32_t> dots_;
	int graphics_frames_ = 0;
};

TEST(ShowStart, NoFrameShowsTheFanBeforeTheFadeInLiftsIt)
{
	constexpr int Times = 24;
	int blanked = 0;
	for (int k = 0; k < Times; ++k) {
		const Ticks enter = frame_start(69) + static_cast<Ticks>(k) * TicksPerFrame / Times;
		SCOPED_TRACE(testing::Message() << "Enter at tick " << enter);
		Machine machine;
		Watch watch;
		Keep keep;
		machine.add_observer(&watch);
		machine.set_front_end(&keep);
		machine.type_key(Enter, enter);
		machine.run([] { return show::main(); });
		ASSERT_GT(watch.third_step_at, watch.mode_set_at);
		int graphics = 0;
		for (const Seen& s : keep.seen) {
			if (s.time < watch.mode_set_at) {
				continue;
			}
			EXPECT_EQ(s.lit_after_blank, 0) << "frame " << s.number;
			blanked += s.blank_from != NeverBlank;
			if (s.mode == VideoMode::Graphics && s.time <= watch.third_step_at) {
				++graphics;
				EXPECT_LE(s.brightest, expand_level(2)) << "frame " << s.number;
			}
		}
		EXPECT_GE(graphics, 2);
	}
	// Some of the Enter times set the mode while lines 0-399 were drawn.
	EXPECT_GT(blanked, 0);
}

} // namespace
} // namespace machine
