#include "frontends/record/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "frontends/picture/colour_table.h"

namespace record {

namespace {

// The longest delay one frame can carry: 16 bits of hundredths.
constexpr std::uint64_t MaxDelayCs = 0xFFFF;

int write_to_sink(GifFileType* gif, const GifByteType* data, int length)
{
	auto* sink = static_cast<FileSink*>(gif->UserData);
	sink->write(data, static_cast<std::size_t>(length));
	return sink->failed() ? 0 : length;
}

// giflib keeps the colours it is given; one map per call, freed after.
ColorMapObject* make_map(const std::vector<machine::Rgb>& colours)
{
	std::vector<GifColorType> entries(colours.size());
	for (std::size_t i = 0; i < colours.size(); ++i) {
		entries[i] = {colours[i].red, colours[i].green, colours[i].blue};
	}
	return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

} // namespace

std::uint64_t clip_centiseconds(std::uint64_t vga_frames)
{
	// A VGA frame lasts 50,000 / 35,043 hundredths.
	return (vga_frames * 100'000 + FramesPer500Seconds) / (2 * FramesPer500Seconds);
}

GifWriter::GifWriter(FileSink& sink, int width, int height, int frame_cs)
	: sink_(sink), width_(width), height_(height), frame_cs_(frame_cs), screen_(width, height)
{
}

void GifWriter::set_length(std::uint64_t total_frames)
{
	total_cs_ = clip_centiseconds(total_frames);
	slots_ = std::max<std::uint64_t>(1, total_cs_ / static_cast<std::uint64_t>(frame_cs_));
}

bool GifWriter::settled(std::uint64_t end, std::uint64_t known_frames) const
{
	if (slots_ != UINT64_MAX) {
		return true;
	}
	// A whole slot k samples frame ((2k + 1) frame_cs / 2) x 35,043 / 50,000; the last slot
	// samples that frame or a later one, being a whole slot or longer (unless it is the only
	// one). The picture shows the whole slots whose sample comes
	// before end; the last of them, k, is whole for certain once the clip is (k + 2) frame_cs
	// hundredths long, as the last slot is the one that would end short of that.
	const auto cs = static_cast<std::uint64_t>(frame_cs_);
	const std::uint64_t step = cs * FramesPer500Seconds; // (2k + 1) step < end x 100,000
	const std::uint64_t most = end > 0 ? (end * 100'000 - 1) / step : 0; // the largest 2k + 1 can be
	const std::uint64_t known_cs = clip_centiseconds(known_frames);
	if (most == 0) {
		// No slot shown yet; the first one is a whole slot or longer unless the clip is
		// shorter than a slot, when it samples its middle.
		return known_cs >= cs;
	}
	const std::uint64_t last = (most - 1) / 2;
	return (last + 2) * cs <= known_cs;
}

GifWriter::~GifWriter()
{
	if (gif_ != nullptr) {
		int error = 0;
		EGifCloseFile(gif_, &error);
	}
}

std::uint64_t GifWriter::boundary(std::uint64_t slot) const
{
	return slot < slots_ ? slot * static_cast<std::uint64_t>(frame_cs_) : total_cs_;
}

std::uint64_t GifWriter::sample(std::uint64_t slot) const
{
	// The middle of the slot, in VGA frames: (a + b) / 2 hundredths times 35,043 / 50,000.
	return (boundary(slot) + boundary(slot + 1)) * FramesPer500Seconds / 100'000;
}

void GifWriter::check(int result, const char* what)
{
	if (result == GIF_ERROR && !sink_.failed()) {
		fail(std::string("GIF ") + what + " failed: " + GifErrorString(gif_->Error));
	}
}

void GifWriter::add(const Picture& picture)
{
	const std::uint64_t end = frame_at_ + picture.frames;
	bool first = true;
	while (next_slot_ < slots_ && sample(next_slot_) < end) {
		const std::uint64_t delay = boundary(next_slot_ + 1) - boundary(next_slot_);
		// Later slots of one picture show nothing new.
		if (first) {
			if (picture.indices == nullptr) {
				// A GIF image has at most 256 colours: these are the 256 the most pixels show, and
				// every other pixel the nearest of them.
				const auto count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
				nearest_indices_.resize(count);
				frontends::nearest_colours(picture.pixels, count, nearest_indices_.data(), nearest_colours_);
				nearest_colours_.resize(256);
				Picture nearest = picture;
				nearest.indices = nearest_indices_.data();
				nearest.colours = nearest_colours_.data();
				nearest.pixels = nullptr;
				nearest.same_indices = false;
				if (emit(nearest, delay)) {
					++inexact_frames_;
				}
			} else {
				emit(picture, delay);
			}
			first = false;
		} else {
			pending_.delay_cs += delay;
		}
		++next_slot_;
	}
	frame_at_ = end;
}

bool GifWriter::emit(const Picture& picture, std::uint64_t delay_cs)
{
	const Rect rect = screen_.show(picture, &changed_);
	if (rect.w == 0) {
		pending_.delay_cs += delay_cs;
		return false;
	}
	if (gif_ == nullptr) {
		open(picture.colours);
	}
	flush();
	pending_.held = true;
	pending_.rect = rect;
	pending_.indices.resize(static_cast<std::size_t>(rect.w * rect.h));
	for (int y = 0; y < rect.h; ++y) {
		std::memcpy(pending_.indices.data() + static_cast<std::ptrdiff_t>(y) * rect.w,
			picture.indices + static_cast<std::ptrdiff_t>(rect.y + y) * width_ + rect.x,
			static_cast<std::size_t>(rect.w));
	}
	pending_.colours.assign(picture.colours, picture.colours + 256);
	pending_.delay_cs = delay_cs;
	merge_same_colours(pending_.indices, picture.colours);
	pending_.transparent = leave_unchanged(rect, pending_.indices);
	compact(pending_);
	return true;
}

void GifWriter::compact(Pending& frame) const
{
	// A frame that uses few entries gets a table of just those, in a power of two: its codes
	// take fewer bits. Text screens use two or three; fades start with few.
	std::array<int, 256> to{};
	to.fill(-1);
	std::vector<machine::Rgb> table;
	for (const std::uint8_t index : frame.indices) {
		if (to[index] < 0) {
			to[index] = static_cast<int>(table.size());
			table.push_back(frame.colours[index]);
			if (table.size() > 128) {
				return;
			}
		}
	}
	std::size_t size = 2;
	while (size < table.size()) {
		size *= 2;
	}
	table.resize(size);
	for (std::uint8_t& index : frame.indices) {
		index = static_cast<std::uint8_t>(to[index]);
	}
	if (frame.transparent != NO_TRANSPARENT_COLOR) {
		frame.transparent = to[static_cast<std::size_t>(frame.transparent)];
	}
	frame.colours = std::move(table);
}

void GifWriter::merge_same_colours(std::vector<std::uint8_t>& indices, const machine::Rgb* colours) const
{
	// Entries of one colour are one to a viewer; drawn with the first of them, the picture
	// repeats itself more and compresses better. Fades start with many entries alike.
	std::array<std::uint8_t, 256> first{};
	std::unordered_map<std::uint32_t, std::uint8_t> seen;
	bool any = false;
	for (std::size_t i = 0; i < first.size(); ++i) {
		const auto [at, fresh] = seen.emplace(pack(colours[i]), static_cast<std::uint8_t>(i));
		first[i] = at->second;
		any = any || !fresh;
	}
	if (any) {
		for (std::uint8_t& index : indices) {
			index = first[index];
		}
	}
}

int GifWriter::leave_unchanged(const Rect& rect, std::vector<std::uint8_t>& indices) const
{
	// Pixels whose colour stays can be left as they are, drawn with an entry the frame uses
	// for nothing else, marked transparent; long runs of it cost little.
	std::array<bool, 256> used{};
	std::size_t unchanged = 0;
	for (int y = 0; y < rect.h; ++y) {
		const std::uint8_t* mark = changed_.data() + static_cast<std::ptrdiff_t>(rect.y + y) * width_ + rect.x;
		const std::uint8_t* in = indices.data() + static_cast<std::ptrdiff_t>(y) * rect.w;
		for (int x = 0; x < rect.w; ++x) {
			used[in[x]] = true;
			unchanged += mark[x] == 0 ? 1u : 0u;
		}
	}
	const auto free = std::find(used.rbegin(), used.rend(), false);
	if (unchanged == 0 || free == used.rend()) {
		return NO_TRANSPARENT_COLOR;
	}
	const auto transparent = static_cast<std::uint8_t>(used.rend() - free - 1);
	for (int y = 0; y < rect.h; ++y) {
		const std::uint8_t* mark = changed_.data() + static_cast<std::ptrdiff_t>(rect.y + y) * width_ + rect.x;
		std::uint8_t* out = indices.data() + static_cast<std::ptrdiff_t>(y) * rect.w;
		for (int x = 0; x < rect.w; ++x) {
			if (mark[x] == 0) {
				out[x] = transparent;
			}
		}
	}
	return transparent;
}

void GifWriter::open(const machine::Rgb* colours)
{
	int error = 0;
	gif_ = EGifOpen(&sink_, write_to_sink, &error);
	if (gif_ == nullptr) {
		fail(std::string("GIF set-up failed: ") + GifErrorString(error));
		return;
	}
	EGifSetGifVersion(gif_, true);
	global_.assign(colours, colours + 256);
	ColorMapObject* map = make_map(global_);
	check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, map), "header");
	GifFreeMapObject(map);
	// Loop for ever, as players do with a clip.
	static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
	static const GifByteType loop[] = {1, 0, 0};
	check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop");
	check(EGifPutExtensionBlock(gif_, sizeof netscape, netscape), "loop");
	check(EGifPutExtensionBlock(gif_, sizeof loop, loop), "loop");
	check(EGifPutExtensionTrailer(gif_), "loop");
}

void GifWriter::put_image(const Rect& rect, const std::uint8_t* indices, const std::vector<machine::Rgb>& colours,
	std::uint16_t delay_cs, int transparent)
{
	++images_;
	GraphicsControlBlock control{};
	control.DisposalMode = DISPOSE_DO_NOT;
	control.UserInputFlag = false;
	control.DelayTime = delay_cs;
	control.TransparentColor = transparent;
	GifByteType extension[4];
	const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
	check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension), "frame");
	ColorMapObject* map = colours == global_ ? nullptr : make_map(colours);
	// giflib keeps a copy of a frame's own colours until the next frame, but drops it unfreed
	// when that frame has none: freed here, or every return to the file's colours would leak.
	if (map == nullptr && gif_->Image.ColorMap != nullptr) {
		GifFreeMapObject(gif_->Image.ColorMap);
		gif_->Image.ColorMap = nullptr;
	}
	check(EGifPutImageDesc(gif_, rect.x, rect.y, rect.w, rect.h, false, map), "frame");
	if (map != nullptr) {
		GifFreeMapObject(map);
	}
	check(EGifPutLine(gif_, const_cast<GifPixelType*>(indices), rect.w * rect.h), "frame");
}

void GifWriter::flush()
{
	if (!pending_.held || gif_ == nullptr || !error().empty()) {
		return;
	}
	pending_.held = false;
	// Longer than one frame can say: the same pixel again, as often as it takes, each part a
	// whole number of slots so that every frame still starts on a slot boundary.
	const std::uint64_t longest = MaxDelayCs / static_cast<std::uint64_t>(frame_cs_) * static_cast<std::uint64_t>(frame_cs_);
	std::uint64_t delay = pending_.delay_cs;
	put_image(pending_.rect, pending_.indices.data(), pending_.colours,
		static_cast<std::uint16_t>(std::min(delay, longest)), pending_.transparent);
	// The rectangle's first pixel, or the entry that leaves it as it is.
	const Rect one{pending_.rect.x, pending_.rect.y, 1, 1};
	while (delay > longest && error().empty()) {
		delay -= longest;
		put_image(one, pending_.indices.data(), pending_.colours, static_cast<std::uint16_t>(std::min(delay, longest)),
			pending_.transparent);
	}
}

void GifWriter::finish()
{
	flush();
	if (gif_ != nullptr) {
		int error = 0;
		if (EGifCloseFile(gif_, &error) == GIF_ERROR && !sink_.failed()) {
			fail(std::string("GIF end failed: ") + GifErrorString(error));
		}
		gif_ = nullptr;
	}
}

} // namespace record
