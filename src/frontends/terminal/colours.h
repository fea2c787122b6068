#pragma once
// Colours as the terminal is told them: 24-bit, or the nearest entry of the 256-colour palette
// (its 6 x 6 x 6 cube and 24 greys; the first 16 are left out, since every terminal theme
// gives them colours of its own). Which of the two a terminal gets, and why.

#include <cstdint>
#include <string>

#include "machine/vga/dac.h"

namespace terminal {

enum class ColourMode { TrueColour, Palette256 };

// What the user asked for with --colors.
enum class ColourChoice { Automatic, TrueColour, Palette256 };

// A colour in the terminal's terms: 0xRRGGBB for 24-bit, the palette index for 256 colours.
using TermColour = std::uint32_t;

// The nearest colour of the cube and grey ramp (16..255), by squared distance.
std::uint8_t nearest_palette_index(machine::Rgb rgb);

// The colour of a palette index 16..255.
machine::Rgb palette_colour(std::uint8_t index);

inline TermColour term_colour(machine::Rgb rgb, ColourMode mode)
{
	if (mode == ColourMode::Palette256) {
		return nearest_palette_index(rgb);
	}
	return static_cast<TermColour>(rgb.red) << 16 | static_cast<TermColour>(rgb.green) << 8 | rgb.blue;
}

// What is known of the terminal's colours.
struct ColourFacts {
	ColourChoice choice = ColourChoice::Automatic;
	// TMUX is set: TERM and COLORTERM describe tmux, not the terminal the client shows on.
	bool inside_tmux = false;
	// tmux's #{client_termfeatures}, e.g. "256,RGB,title".
	std::string tmux_client_features;
	std::string colorterm;
	// The terminfo entry of TERM has RGB or Tc, or 2^24 colours.
	bool terminfo_direct_colour = false;
};

// Automatic: inside tmux, 24-bit when the attached client has the RGB feature; elsewhere when
// COLORTERM says truecolor or 24bit, or terminfo does. 256 colours otherwise.
ColourMode choose_colour_mode(const ColourFacts& facts);

// Gathers the facts from the environment, the terminfo entry of TERM and, inside tmux, from
// tmux itself.
ColourFacts gather_colour_facts(ColourChoice choice);

const char* colour_mode_name(ColourMode mode);

} // namespace terminal
