/*
 * Makes the texts a front end shows about its host keys and commands. key_help picks the table for
 * a front end, help_lines sets it out in two columns, and wrap_lines fits lines to a narrower
 * place. The notices that name a file pass its path through path_for_people. Nothing is kept
 * between calls.
 */
#include "frontends/session/host_help.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace frontends {

namespace {

constexpr std::array<KeyHelp, 8> window_keys = {{
	{"F1", "show or hide these keys"},
	{"F2, Pause", "pause, or go on"},
	{"Left, Right", "while paused: a frame back, forward (Shift: a second)"},
	{"Home", "while paused: the start of the phase"},
	{"F3, Scroll Lock", "fast forward on and off"},
	{"F4, Print Screen", "save a screenshot"},
	{"Shift+F4, Shift+PrtSc", "start or stop a recording"},
	{"F12", "show or hide the inspector"},
}};

// Takes its wording from window_keys entry by entry; a key added there must be added here too, and
// both sizes raised.
constexpr std::array<KeyHelp, 9> window_keys_fullscreen = {{
	window_keys[0],
	window_keys[1],
	window_keys[2],
	window_keys[3],
	window_keys[4],
	window_keys[5],
	window_keys[6],
	window_keys[7],
	{"Alt+Enter", "fullscreen on and off"},
}};

constexpr std::array<KeyHelp, 8> terminal_keys = {{
	{"F1", "show or hide these keys"},
	{"F2", "pause, or go on"},
	{"Left, Right", "while paused: a frame back, forward (Shift: a second)"},
	{"Home", "while paused: the start of the phase"},
	{"F3", "fast forward on and off"},
	{"F4", "save a screenshot"},
	{"Shift+F4", "start or stop a recording"},
	{"F12", "show or hide the inspector"},
}};

} // namespace

std::span<const KeyHelp> key_help(KeySet set)
{
	switch (set) {
	case KeySet::Window:
		return window_keys_fullscreen;
	case KeySet::Terminal:
		return terminal_keys;
	case KeySet::Page:
		return window_keys;
	}
	// Reached only by a value outside the enum.
	return window_keys;
}

std::vector<std::string> help_lines(KeySet keys)
{
	const auto help = key_help(keys);
	std::size_t width = 0;
	for (const KeyHelp& key : help) {
		width = std::max(width, std::string(key.keys).size());
	}
	std::vector<std::string> lines{KeyHelpTitle, ""};
	for (const KeyHelp& key : help) {
		std::string line = key.keys;
		// Two spaces follow the longest key. In the terminal's table that is "Left, Right" with 11
		// characters, so the second column starts after 13.
		line.resize(width + 2, ' ');
		lines.push_back(line + key.does);
	}
	return lines;
}

std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int columns)
{
	// With 0 columns the loop below would cut off nothing and never end.
	columns = std::max(columns, 1);
	std::vector<std::string> wrapped;
	for (const std::string& line : lines) {
		std::string rest = line;
		while (static_cast<int>(rest.size()) > columns) {
			// The search includes the character just past the limit, so a word that exactly fills
			// the line stays whole: "pause now" at 5 columns gives "pause" and "now".
			const std::size_t space = rest.rfind(' ', static_cast<std::size_t>(columns));
			// A space at position 0 would give an empty line, so it counts as no space and the
			// text is cut at the limit.
			const std::size_t cut = space == std::string::npos || space == 0 ? static_cast<std::size_t>(columns) : space;
			wrapped.push_back(rest.substr(0, cut));
			rest = rest.substr(cut);
			const std::size_t first = rest.find_first_not_of(' ');
			rest = first == std::string::npos ? std::string() : rest.substr(first);
		}
		// Also keeps an empty line, such as the one under the help's title.
		wrapped.push_back(rest);
	}
	return wrapped;
}

std::string paused_notice(KeySet set)
{
	return set == KeySet::Terminal ? "Paused (F2 to go on; Left/Right step)"
								   : "Paused (F2 or Pause to go on; Left/Right step)";
}

std::string speed_notice(int speed)
{
	return speed > 1 ? "Fast forward x" + std::to_string(speed) : "Normal speed";
}

std::string path_for_people(const std::string& path)
{
	std::error_code error;
	// With the error code it reports failure without throwing, and the path is then shown as it
	// was given.
	std::filesystem::path absolute = std::filesystem::absolute(path, error);
	if (error) {
		return path;
	}
	std::string shown = absolute.lexically_normal().string();
	const char* home = std::getenv("HOME");
	if (home != nullptr && home[0] == '/') {
		std::string prefix = std::filesystem::path(home).lexically_normal().string();
		while (prefix.size() > 1 && prefix.back() == '/') {
			prefix.pop_back();
		}
		// The home folder must end at a slash or at the end of the path: with /home/me,
		// /home/me/a.gif becomes ~/a.gif, but /home/meg/a.gif stays.
		if (prefix != "/" && shown.compare(0, prefix.size(), prefix) == 0
			&& (shown.size() == prefix.size() || shown[prefix.size()] == '/')) {
			shown = "~" + shown.substr(prefix.size());
		}
	}
	return shown;
}

std::string screenshot_notice(const std::string& path)
{
	return "Screenshot saved: " + path_for_people(path);
}

std::string recording_notice(const std::string& path)
{
	return "Recording to " + path_for_people(path);
}

std::string recording_stopped_notice(const std::string& path)
{
	return "Recording stopped: " + path_for_people(path);
}

} // namespace frontends
