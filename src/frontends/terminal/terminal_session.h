#pragma once
// The terminal while the show runs in it: raw mode (no echo, no line editing, no signal
// keys, reads that never wait), the alternate screen, the cursor hidden and no autowrap.
// The terminal is put back as it was on every way out: the session's end, exit(), SIGINT,
// SIGTERM and SIGHUP (noted for the front end to end the run), and the fatal signals, after
// which the process dies of the signal as it would have. SIGTSTP suspends cleanly: the
// terminal is put back, the process stops, and on SIGCONT the session takes it up again.
//
// One session at a time: the signal handlers reach it through a static.

#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "frontends/terminal/picture.h"

namespace terminal {

class TerminalSession {
public:
	// Takes over the terminal of input_fd (keys) and output_fd (the screen). On failure,
	// returns nullptr with a message in error.
	static std::unique_ptr<TerminalSession> open(int input_fd, int output_fd, std::string& error);
	~TerminalSession();
	TerminalSession(const TerminalSession&) = delete;
	TerminalSession& operator=(const TerminalSession&) = delete;

	// Terminal size from TIOCGWINSZ (other ways of asking go through tmux, which answers for
	// itself); 80 x 24 when the terminal will not say.
	Size size() const;

	// The bytes typed since the last call; empty when none. Sets hung_up when the terminal is gone.
	std::string read_input();

	// Waits until there is input to read, a signal comes, or timeout_ms have passed.
	void wait_for_input(int timeout_ms) const;

	// Writes all of bytes with as few write calls as the terminal allows. False when the
	// terminal is gone or a signal to end came first.
	bool write_all(std::string_view bytes);

	// The signal that asked to end the run (SIGINT, SIGTERM, SIGHUP), or 0.
	int end_signal() const;
	// Each true once after its signal came.
	bool take_resized();
	bool take_continued();
	bool take_suspend_request();

	// Puts the terminal back, stops the process as SIGTSTP would, and takes the terminal up
	// again when it continues.
	void suspend();

	// Raw mode and the alternate screen again, after the process was stopped and continued
	// by someone else (the shell may have put the terminal back its own way).
	void resume();

	bool hung_up() const { return hung_up_; }

private:
	TerminalSession(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}
	bool enter(std::string& error);

	int input_fd_;
	int output_fd_;
	bool hung_up_ = false;
};

} // namespace terminal
