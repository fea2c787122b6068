#include "frontends/record/encoder.h"

#include <numeric>

#include "machine/vga/vga.h"

namespace record {

namespace {

// A recording that starts on the text screen is 640 x 400: the text in the VGA's 8-dot
// characters (the ninth column of a cell, blank or a copy of the eighth, left out), so that
// graphics later in the clip get whole pixels, two by two; at 720 dots they would be 2.25
// wide. One that starts in graphics is 320 x 200, or in beam timing 640 x 400, every dot.
constexpr int TextDots = machine::TextColumns * machine::CellWidth;
constexpr int EightDotText = machine::TextColumns * 8;

int output_width(const Settings& settings, int first_width, bool every_dot)
{
	if (settings.scale > 0) {
		return first_width * settings.scale;
	}
	if (first_width == TextDots) {
		return EightDotText;
	}
	return every_dot ? machine::VisibleDots : first_width;
}

// Both modes fill a 4:3 screen.
int output_height(const Settings& settings, int first_width, int first_height, bool every_dot)
{
	if (settings.scale > 0) {
		return first_width * 3 / 4 * settings.scale;
	}
	return every_dot ? machine::VisibleLines : first_height;
}

} // namespace

Encoder::Encoder(FileSink& sink, Format format, const Settings& settings, int first_width, int first_height,
	bool every_dot)
	: sink_(sink), format_(format), settings_(settings), width_(output_width(settings, first_width, every_dot)),
	  height_(output_height(settings, first_width, first_height, every_dot)), playback_(width_, height_)
{
	writing_.width = width_;
	writing_.height = height_;
	if (settings_.scale == 0) {
		// A pixel's width to its height: 5 : 6 for 320 x 200 and 640 x 400.
		const int g = std::gcd(4 * height_, 3 * width_);
		writing_.pixel_w = 4 * height_ / g;
		writing_.pixel_h = 3 * width_ / g;
	}
	writing_.gif_frame_cs = settings_.gif_frame_cs;
	writing_.apng_level = settings_.apng_level;
	if (format_ == Format::Apng) {
		deciding_ = true;
		spool_ = std::make_unique<PictureSpool>();
		if (sink_.is_open() && sink_.temporary().empty()) {
			counter_ = std::make_unique<ApngWriter>(nowhere_, width_, height_, std::vector<machine::Rgb>{}, PixelShape{},
				settings_.apng_level);
			counter_->count_only();
		}
	} else {
		start_writer({});
	}
}

Encoder::~Encoder() = default;

void Encoder::start_writer(const std::vector<machine::Rgb>& palette)
{
	writing_.palette = palette;
	writer_ = make_picture_writer(format_, sink_, writing_);
}

bool Encoder::ready(const StoredPicture& picture, const Clip::State& state) const
{
	// Until an APNG's writer starts, its pictures wait in the spool whatever the clip's length.
	return state.closed || writer_ == nullptr || writer_->settled(taken_ + picture.frames, state.frames);
}

void Encoder::set_length(std::uint64_t total_frames)
{
	if (writer_ != nullptr) {
		writer_->set_length(total_frames);
	}
}

void Encoder::write(const Picture& picture)
{
	// After a failed write the rest would go nowhere.
	if (sink_.failed()) {
		return;
	}
	writer_->add(picture);
	done_.fetch_add(picture.frames, std::memory_order_relaxed);
}

void Encoder::add(const StoredPicture& stored)
{
	taken_ += stored.frames;
	Picture picture;
	playback_.show(stored, picture);
	if (!deciding_) {
		write(picture);
		return;
	}
	const bool few = colours_.add(picture);
	if (few || counter_) {
		spool_->append(stored);
		if (counter_) {
			counter_->add(picture);
		}
		return;
	}
	// More than 256 colours: true colour, written from the start.
	deciding_ = false;
	start_writer({});
	write_spooled({});
	playback_.show(stored, picture);
	write(picture);
}

void Encoder::write_spooled(const std::function<void(std::uint64_t done)>& progress)
{
	playback_ = Playback(width_, height_);
	spool_->rewind();
	StoredPicture stored;
	Picture picture;
	while (spool_->read(stored) && !sink_.failed()) {
		playback_.show(stored, picture);
		write(picture);
		if (progress) {
			progress(done());
		}
	}
	if (error_.empty() && !spool_->error().empty()) {
		error_ = spool_->error();
	}
	spool_.reset();
}

std::string Encoder::finish(const std::function<void(std::uint64_t done)>& progress)
{
	if (deciding_) {
		deciding_ = false;
		if (counter_) {
			counter_->finish();
			writing_.apng_frames = counter_->frames_written();
		}
		start_writer(colours_.over() ? std::vector<machine::Rgb>{} : colours_.colours());
		write_spooled(progress);
	}
	writer_->finish();
	if (error_.empty()) {
		error_ = writer_->error();
	}
	return error_;
}

} // namespace record
