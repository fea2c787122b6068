/*
 * Chooses between 24-bit and 256-colour output and converts colours to and from the 256-colour
 * palette. gather_colour_facts does the asking, of the environment, tmux and terminfo;
 * choose_colour_mode then decides from those facts alone. An explicit choice skips the questions,
 * and inside tmux only tmux's own answer counts.
 */
#include "frontends/terminal/colours.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <term.h>

namespace terminal {

namespace {

constexpr std::uint8_t cube_levels[6] = {0, 95, 135, 175, 215, 255};

int cube_step(int value)
{
	// Picks the nearest of cube_levels by cutting halfway between them. From 95 up the levels are
	// 40 apart: 154 gives 119 / 40 = 2 (level 135), and 155 gives 120 / 40 = 3 (level 175).
	return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40;
}

int squared_distance(machine::Rgb a, machine::Rgb b)
{
	const int r = a.red - b.red;
	const int g = a.green - b.green;
	const int bl = a.blue - b.blue;
	return r * r + g * g + bl * bl;
}

// Compares whole items between commas, so "RGB" is found in "256,RGB" but not in "RGBX".
bool has_item(std::string_view list, std::string_view item)
{
	while (!list.empty()) {
		const std::size_t comma = list.find(',');
		if (list.substr(0, comma) == item) {
			return true;
		}
		if (comma == std::string_view::npos) {
			break;
		}
		list.remove_prefix(comma + 1);
	}
	return false;
}

std::string environment(const char* name)
{
	const char* value = std::getenv(name);
	return value == nullptr ? std::string() : std::string(value);
}

// The RGB or Tc flag, or a colour count of 2^24, in the terminfo entry of TERM.
bool terminfo_direct_colour()
{
	if (std::getenv("TERM") == nullptr) {
		return false;
	}
	int error = 0;
	// With an error pointer given, setupterm returns on failure; with a null one it would print a
	// message and exit the program.
	if (setupterm(nullptr, -1, &error) != 0) {
		return false;
	}
	char rgb[] = "RGB";
	char tc[] = "Tc";
	char colours[] = "colors";
	// tigetflag gives -1 for a name that is no flag, so only values above 0 count as set.
	const bool direct = tigetflag(rgb) > 0 || tigetflag(tc) > 0 || tigetnum(colours) >= (1 << 24);
	// Frees the entry that setupterm loaded.
	del_curterm(cur_term);
	return direct;
}

// tmux's answer for the client showing this pane; empty when none is attached or tmux cannot
// be asked.
std::string tmux_client_features()
{
	// The pane id goes into a shell command: take it only in its own form, % and digits.
	const std::string pane = environment("TMUX_PANE");
	if (pane.size() < 2 || pane[0] != '%' || pane.find_first_not_of("0123456789", 1) != std::string::npos) {
		return {};
	}
	const std::string command = "tmux display-message -p -t " + pane + " '#{client_termfeatures}' 2>/dev/null";
	std::FILE* pipe = ::popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return {};
	}
	std::string answer;
	char buffer[256];
	while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
		answer += buffer;
	}
	::pclose(pipe);
	// The newline ending the output would otherwise stick to the last feature, and "RGB\n" would
	// not match "RGB".
	while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) {
		answer.pop_back();
	}
	return answer;
}

} // namespace

std::uint8_t nearest_palette_index(machine::Rgb rgb)
{
	const int r = cube_step(rgb.red);
	const int g = cube_step(rgb.green);
	const int b = cube_step(rgb.blue);
	const machine::Rgb cube{cube_levels[r], cube_levels[g], cube_levels[b]};
	const int average = (rgb.red + rgb.green + rgb.blue) / 3;
	// The ramp has 24 greys from 8 to 238 in steps of 10. An average of 128 gives 125 / 10 = 12,
	// which is level 128; the two ends are clamped to steps 0 and 23.
	const int grey_step = average < 3 ? 0 : average > 238 ? 23 : (average - 3) / 10;
	const auto grey_level = static_cast<std::uint8_t>(8 + 10 * grey_step);
	const machine::Rgb grey{grey_level, grey_level, grey_level};
	// Grey wins only when strictly nearer. For 128, 128, 128 the cube offers 135 (distance 147)
	// and the ramp 128 (distance 0), so the result is 232 + 12 = 244.
	if (squared_distance(rgb, grey) < squared_distance(rgb, cube)) {
		return static_cast<std::uint8_t>(232 + grey_step);
	}
	// Red is the most significant of three base-6 digits: 255, 0, 0 gives 16 + 36 x 5 = 196.
	return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

machine::Rgb palette_colour(std::uint8_t index)
{
	if (index >= 232) {
		const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
		return {level, level, level};
	}
	// Indexes 0 to 15 lie outside the cube and the ramp, and nearest_palette_index never returns
	// them; here they come out black. Others are split back into their digits: 196 gives 180, so
	// 5, 0, 0.
	const int cube = index < 16 ? 0 : index - 16;
	return {cube_levels[cube / 36], cube_levels[cube / 6 % 6], cube_levels[cube % 6]};
}

ColourMode choose_colour_mode(const ColourFacts& facts)
{
	switch (facts.choice) {
	case ColourChoice::TrueColour:
		return ColourMode::TrueColour;
	case ColourChoice::Palette256:
		return ColourMode::Palette256;
	case ColourChoice::Automatic:
		break;
	}
	// Programs in a pane draw to tmux, which redraws for its client, so COLORTERM and terminfo are
	// not consulted here.
	if (facts.inside_tmux) {
		return has_item(facts.tmux_client_features, "RGB") ? ColourMode::TrueColour : ColourMode::Palette256;
	}
	if (facts.colorterm == "truecolor" || facts.colorterm == "24bit" || facts.terminfo_direct_colour) {
		return ColourMode::TrueColour;
	}
	return ColourMode::Palette256;
}

ColourFacts gather_colour_facts(ColourChoice choice)
{
	ColourFacts facts;
	facts.choice = choice;
	// Returning early saves running a tmux command and loading terminfo for facts that would not
	// be used.
	if (choice != ColourChoice::Automatic) {
		return facts;
	}
	facts.inside_tmux = !environment("TMUX").empty();
	if (facts.inside_tmux) {
		facts.tmux_client_features = tmux_client_features();
		return facts;
	}
	facts.colorterm = environment("COLORTERM");
	facts.terminfo_direct_colour = terminfo_direct_colour();
	return facts;
}

const char* colour_mode_name(ColourMode mode)
{
	return mode == ColourMode::TrueColour ? "24-bit" : "256";
}

} // namespace terminal
