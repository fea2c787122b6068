/*
 * Keeps a private copy of what the beam reads on each of the 400 scanlines, so a store made
 * partway through a frame alters just the reads still to come. The first change in a frame fills
 * that copy, later stores patch it, and scan turns it into the pointers a frame carries. Those
 * point into the journal's own buffers, which later frames reuse.
 */
#include "machine/vga/video_journal.h"

#include <algorithm>
#include <cstring>

#include "machine/vga/frame.h"

namespace machine {

void VideoJournal::start(const Vga& vga, Ticks scan_begin)
{
	started_ = true;
	scan_begin_ = scan_begin;
	mode_ = vga.mode;
	blank_from_ = NeverBlank;
	shown_ = false;
	if (mode_ == VideoMode::Graphics) {
		reads_.resize(static_cast<std::size_t>(GraphicsWidth * VisibleLines));
		for (int line = 0; line < VisibleLines; ++line) {
			std::memcpy(reads_.data() + line * GraphicsWidth, vga.graphics() + (line >> 1) * GraphicsWidth,
				GraphicsWidth);
		}
	} else {
		cell_reads_.resize(static_cast<std::size_t>(TextColumns * VisibleLines));
		for (int line = 0; line < VisibleLines; ++line) {
			std::copy_n(vga.text.begin() + (line / CellHeight) * TextColumns, TextColumns,
				cell_reads_.begin() + line * TextColumns);
		}
	}
}

void VideoJournal::graphics_stored(Ticks now, std::uint16_t offset, std::uint8_t value)
{
	const Ticks at = now - scan_begin_;
	// mode_ is the mode the frame began in, so after a mode set stores to the new mode's memory
	// are dropped too.
	if (mode_ != VideoMode::Graphics || at >= blank_from_) {
		return;
	}
	const int y = offset / GraphicsWidth;
	const int x = offset % GraphicsWidth;
	for (int line = 2 * y; line <= 2 * y + 1; ++line) {
		if (at <= read_at(line, x)) {
			reads_[static_cast<std::size_t>(line * GraphicsWidth + x)] = value;
			shown_ = true;
		}
	}
}

void VideoJournal::cell_stored(Ticks now, std::uint16_t cell, std::uint16_t word)
{
	const Ticks at = now - scan_begin_;
	if (mode_ != VideoMode::Text || at >= blank_from_) {
		return;
	}
	const int row = cell / TextColumns;
	const int column = cell % TextColumns;
	for (int line = row * CellHeight; line < (row + 1) * CellHeight; ++line) {
		if (at <= read_at(line, column)) {
			cell_reads_[static_cast<std::size_t>(line * TextColumns + column)] = word;
			shown_ = true;
		}
	}
}

void VideoJournal::mode_set(Ticks now, const Cursor& cursor)
{
	// A second mode set in the same frame keeps the first one's blanking tick and cursor.
	if (blank_from_ == NeverBlank) {
		blank_from_ = now - scan_begin_;
		cursor_ = cursor;
	}
}

VideoJournal::Scanned VideoJournal::scan(const Cursor& cursor, bool cursor_shown, bool blink_shown)
{
	// Memory as last read: each pixel row's second scanline, each text row's last.
	Scanned scanned;
	if (mode_ == VideoMode::Graphics) {
		pixels_.resize(static_cast<std::size_t>(GraphicsWidth * GraphicsHeight));
		for (int y = 0; y < GraphicsHeight; ++y) {
			std::memcpy(pixels_.data() + y * GraphicsWidth, reads_.data() + (2 * y + 1) * GraphicsWidth, GraphicsWidth);
		}
		scanned.pixels = pixels_.data();
		// Without a store that showed, scanlines stays null, which lets Frame::one_palette hold.
		if (shown_) {
			scanned.scanlines = reads_.data();
		}
		return scanned;
	}
	for (int row = 0; row < TextRows; ++row) {
		// Row 2 comes from scanline 47, the last of its sixteen.
		std::copy_n(cell_reads_.begin() + ((row + 1) * CellHeight - 1) * TextColumns, TextColumns,
			cells_.begin() + row * TextColumns);
	}
	scanned.cells = &cells_;
	if (shown_) {
		scanlines_.resize(static_cast<std::size_t>(TextVisibleDots * VisibleLines));
		for (int line = 0; line < VisibleLines; ++line) {
			const int row = line / CellHeight;
			for (int column = 0; column < TextColumns; ++column) {
				// Mask FFh leaves the indices unmasked, since the pixel mask may itself change
				// during the frame.
				render_cell_line(cell_reads_[static_cast<std::size_t>(line * TextColumns + column)], row, column,
					line % CellHeight, cursor, cursor_shown, blink_shown, 0xFF,
					scanlines_.data() + line * TextVisibleDots + column * CellWidth);
			}
		}
		scanned.scanlines = scanlines_.data();
	}
	return scanned;
}

} // namespace machine
