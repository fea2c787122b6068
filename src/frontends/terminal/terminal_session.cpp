#include "frontends/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "frontends/outputs/end_signals.h"
#include "frontends/outputs/temporaries.h"
#include "frontends/terminal/input_decoder.h"

namespace terminal {

namespace {

// Alternate screen, cursor hidden, no autowrap (a cell in the last column must not scroll
// the screen), colours reset, screen cleared.
constexpr char EnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Out of synchronized output in case a frame was cut off, colours reset, autowrap and the
// cursor back, the main screen back.
constexpr char LeaveSequence[] = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr std::array<int, 10> fatal_signals = {
	SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr std::array<int, 3> note_signals = {SIGWINCH, SIGCONT, SIGTSTP};

// What the signal handlers see. They only read these and set flags, or put the terminal back
// with write and tcsetattr, which are safe in a handler.
struct SharedState {
	// Doubles as the in-use mark: open refuses while it is 0 or more, and the destructor sets it
	// back to -1.
	int input_fd = -1;
	int output_fd = -1;
	termios saved{};
	volatile std::sig_atomic_t active = 0; // raw mode and the alternate screen are on
	volatile std::sig_atomic_t end_signal = 0;
	volatile std::sig_atomic_t resized = 0;
	volatile std::sig_atomic_t continued = 0;
	volatile std::sig_atomic_t suspend_requested = 0;
	// Indexed by signal number: the action install replaced, which remove_handlers puts back.
	struct sigaction previous[NSIG]{};
	bool at_exit_registered = false;
	stack_t previous_stack{};
};

SharedState shared;

// Room for the fatal-signal handler to run after a stack overflow.
alignas(16) char signal_stack[64 * 1024];

// Can be called from a handler, at exit and from the destructor alike: active is cleared before
// the write, so a second call, even one interrupting the first, does nothing.
void put_back()
{
	if (shared.active == 0) {
		return;
	}
	shared.active = 0;
	[[maybe_unused]] const ssize_t written = ::write(shared.output_fd, LeaveSequence, sizeof LeaveSequence - 1);
	::tcsetattr(shared.input_fd, TCSANOW, &shared.saved);
}

// exit() does not destroy automatic objects, so a session held in one would not get its destructor
// run.
void put_back_at_exit()
{
	put_back();
}

void on_end_signal(int signal)
{
	shared.end_signal = signal;
	// A wait on an output's reader would go on after the handler: the run cannot get back to
	// ending itself, so it ends here, the terminal put back first.
	if (frontends::waiting_outside()) {
		put_back();
		frontends::end_process_for(signal);
	}
}

void on_note_signal(int signal)
{
	if (signal == SIGWINCH) {
		shared.resized = 1;
	} else if (signal == SIGCONT) {
		shared.continued = 1;
	} else {
		shared.suspend_requested = 1;
	}
}

// The terminal back and no temporary file left, then the signal's own action (SA_RESETHAND
// has restored it).
void on_fatal_signal(int signal)
{
	put_back();
	frontends::remove_temporaries();
	::raise(signal);
}

void install(int signal, void (*handler)(int), int flags)
{
	struct sigaction action {};
	action.sa_handler = handler;
	sigemptyset(&action.sa_mask);
	action.sa_flags = flags;
	::sigaction(signal, &action, &shared.previous[signal]);
}

void install_handlers()
{
	stack_t stack{};
	stack.ss_sp = signal_stack;
	stack.ss_size = sizeof signal_stack;
	::sigaltstack(&stack, &shared.previous_stack);
	// No SA_RESTART: a write to a terminal that has stopped reading gives way to the signal.
	for (const frontends::EndSignal& end : frontends::EndSignals) {
		install(end.signal, on_end_signal, 0);
	}
	for (const int signal : note_signals) {
		// SA_RESTART lets an interrupted write carry on through a resize, but poll still returns
		// early, so a paused front end notices the signal at once.
		install(signal, on_note_signal, SA_RESTART);
	}
	for (const int signal : fatal_signals) {
		// SA_NODEFER leaves the signal unblocked in its own handler, so the raise there takes
		// effect immediately; SA_ONSTACK runs the handler on signal_stack.
		install(signal, on_fatal_signal, static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK));
	}
}

void remove_handlers()
{
	const auto restore = [](int signal) { ::sigaction(signal, &shared.previous[signal], nullptr); };
	for (const frontends::EndSignal& end : frontends::EndSignals) {
		restore(end.signal);
	}
	for (const int signal : note_signals) {
		restore(signal);
	}
	for (const int signal : fatal_signals) {
		restore(signal);
	}
	::sigaltstack(&shared.previous_stack, nullptr);
}

// Several signals of one kind between two looks count as one.
bool take(volatile std::sig_atomic_t& flag)
{
	if (flag == 0) {
		return false;
	}
	flag = 0;
	return true;
}

} // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(int input_fd, int output_fd, std::string& error)
{
	if (shared.input_fd >= 0) {
		error = "the terminal is already in use";
		return nullptr;
	}
	if (::isatty(output_fd) == 0) {
		error = "standard output is not a terminal";
		return nullptr;
	}
	if (::isatty(input_fd) == 0) {
		error = "standard input is not a terminal";
		return nullptr;
	}
	if (::tcgetattr(input_fd, &shared.saved) != 0) {
		error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
		return nullptr;
	}
	std::unique_ptr<TerminalSession> session(new TerminalSession(input_fd, output_fd));
	// The handlers use these descriptors, so they are set before install_handlers.
	shared.input_fd = input_fd;
	shared.output_fd = output_fd;
	shared.end_signal = 0;
	shared.resized = 0;
	shared.continued = 0;
	shared.suspend_requested = 0;
	if (!shared.at_exit_registered) {
		std::atexit(put_back_at_exit);
		shared.at_exit_registered = true;
	}
	install_handlers();
	// On failure the session's destructor removes the handlers and frees the static state for
	// another open.
	if (!session->enter(error)) {
		return nullptr;
	}
	return session;
}

TerminalSession::~TerminalSession()
{
	put_back();
	remove_handlers();
	shared.input_fd = -1;
	shared.output_fd = -1;
}

bool TerminalSession::enter(std::string& error)
{
	// Starts from the saved settings, not the current ones, so a resume gives the same mode
	// whatever the shell has set meanwhile.
	termios raw = shared.saved;
	raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
	raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
	// Without ISIG, Ctrl-C and Ctrl-Z arrive as bytes to be read and raise no signal.
	raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
	raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
	raw.c_cflag |= CS8;
	// Reads return at once with what there is.
	raw.c_cc[VMIN] = 0;
	raw.c_cc[VTIME] = 0;
	// Set before the change, so that a fatal signal arriving in between still restores the
	// settings.
	shared.active = 1;
	if (::tcsetattr(input_fd_, TCSANOW, &raw) != 0) {
		shared.active = 0;
		error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
		return false;
	}
	std::string sequence = EnterSequence;
	// The terminal's answer arrives among the typed bytes, where the input decoder picks it out.
	sequence += SynchronizedOutputQuery;
	write_all(sequence);
	return true;
}

Size TerminalSession::size() const
{
	winsize ws{};
	// A size of zero counts as no answer: the input's terminal is asked next, then 80 x 24 is
	// assumed.
	if (::ioctl(output_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
		return {ws.ws_col, ws.ws_row};
	}
	if (::ioctl(input_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
		return {ws.ws_col, ws.ws_row};
	}
	return {80, 24};
}

std::string TerminalSession::read_input()
{
	std::string bytes;
	for (;;) {
		pollfd fd{input_fd_, POLLIN, 0};
		const int ready = ::poll(&fd, 1, 0);
		if (ready < 0 && errno == EINTR) {
			continue;
		}
		if (ready <= 0) {
			break;
		}
		// While input is still pending, a hang-up does not stop the reading, so the last bytes
		// typed are not lost.
		if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fd.revents & POLLIN) == 0) {
			hung_up_ = true;
			break;
		}
		char buffer[4096];
		const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n < 0 && errno != EAGAIN) {
			hung_up_ = true;
		}
		if (n <= 0) {
			break;
		}
		bytes.append(buffer, static_cast<std::size_t>(n));
	}
	return bytes;
}

void TerminalSession::wait_for_input(int timeout_ms) const
{
	pollfd fd{input_fd_, POLLIN, 0};
	::poll(&fd, 1, timeout_ms);
}

// May return false with part of the bytes sent, so the caller can no longer rely on what the
// screen shows. A short write just continues: if 4096 of 10000 bytes go out, the next call offers
// the other 5904.
bool TerminalSession::write_all(std::string_view bytes)
{
	while (!bytes.empty()) {
		const ssize_t n = ::write(output_fd_, bytes.data(), bytes.size());
		if (n > 0) {
			bytes.remove_prefix(static_cast<std::size_t>(n));
			continue;
		}
		if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
			// Only a signal to end gives up the write; after any other interruption it is tried
			// again.
			if (shared.end_signal != 0) {
				return false;
			}
			if (errno == EAGAIN) {
				pollfd fd{output_fd_, POLLOUT, 0};
				::poll(&fd, 1, 100);
			}
			continue;
		}
		hung_up_ = true;
		return false;
	}
	return true;
}

int TerminalSession::end_signal() const
{
	// Not cleared by reading, unlike the take_ flags; it stays set until the next open.
	return shared.end_signal;
}

bool TerminalSession::take_resized()
{
	return take(shared.resized);
}

bool TerminalSession::take_continued()
{
	return take(shared.continued);
}

bool TerminalSession::take_suspend_request()
{
	return take(shared.suspend_requested);
}

void TerminalSession::suspend()
{
	// Before the stop, so that the shell finds its terminal as it left it.
	put_back();
	struct sigaction ours {};
	// The installed handler would only set a flag, so the default action is put in for the raise
	// to stop the process.
	struct sigaction stop {};
	stop.sa_handler = SIG_DFL;
	sigemptyset(&stop.sa_mask);
	::sigaction(SIGTSTP, &stop, &ours);
	::raise(SIGTSTP);
	// Here again after SIGCONT.
	::sigaction(SIGTSTP, &ours, nullptr);
	shared.suspend_requested = 0;
	// The SIGCONT that ended the stop set this flag; left standing, it would make the front end
	// resume a second time.
	shared.continued = 0;
	resume();
}

void TerminalSession::resume()
{
	std::string ignored;
	enter(ignored);
}

} // namespace terminal
