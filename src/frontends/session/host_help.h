#pragma once
// The host's keys as each live front end names them, for its help overlay (F1), and the
// short texts a front end shows over the picture when a host key did something. The keys are
// the same everywhere: F1 to F4 and F12 exist on every keyboard; the window and the page
// also take the PC's own study keys (Pause, Scroll Lock, Print Screen), which a terminal
// never sends.

#include <span>
#include <string>
#include <vector>

namespace frontends {

// Which front end's keys: the window and the page name the same ones; the page has no
// fullscreen key of its own.
enum class KeySet {
	Window,
	Terminal,
	Page,
};

struct KeyHelp {
	const char* keys; // e.g. "F2, Pause"
	const char* does; // e.g. "pause and go on"
};

// The host keys of a front end, in the order its help lists them.
std::span<const KeyHelp> key_help(KeySet set);

// The help of the host keys as lines: a title, then each key beside what it does.
std::vector<std::string> help_lines(KeySet keys);

// lines wrapped at spaces to at most columns characters (a longer word is cut there).
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int columns);

// The help overlay's title line and the hint a live run shows in its first seconds.
constexpr const char* KeyHelpTitle = "Keys of the host (F1 hides this)";
constexpr const char* KeyHelpHint = "F1: keys";

// How long a notice stays over the picture, in seconds of real time.
constexpr double NoticeSeconds = 3.0;

// The notices of the host's commands.
std::string paused_notice(KeySet set); // "Paused (F2 or Pause to go on; Left/Right step)"
std::string speed_notice(int speed);   // "Fast forward x4", "Normal speed"
// path as a person finds it: absolute, the home folder written "~".
std::string screenshot_notice(const std::string& path); // "Screenshot saved: ~/palette-show-0002.png"
std::string recording_notice(const std::string& path);  // "Recording to show.gif"
std::string recording_stopped_notice(const std::string& path); // "Recording stopped: show.gif"

// path made absolute and normal, the home folder ($HOME) at its start written "~".
std::string path_for_people(const std::string& path);

// The line a viewer meets before the graphics start.
constexpr const char* PhotosensitivityNotice
	= "Warning: this show flashes bright colours, which can trigger seizures in people with photosensitive epilepsy.";
// Shorter, where a line is narrow (a terminal of 80 columns).
constexpr const char* PhotosensitivityShort = "Warning: flashing colours (photosensitive epilepsy)";

} // namespace frontends
