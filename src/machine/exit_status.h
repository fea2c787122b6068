#pragma once
// The exit statuses of palette-show, in one place: a run that ends the program's own way
// exits with the program's code (DOS keeps its low byte); every other way a run or the
// process ends has one of these.

namespace exit_status {

constexpr int Ok = 0;
// A file the run was asked to write could not be written.
constexpr int HostFailure = 1;
// A bad command line, or a front end that cannot be used.
constexpr int Usage = 2;
// The program waits or keeps testing for a key that no script or person can type.
constexpr int NoMoreKeys = 3;
// 128 plus the signal's number, as a shell reports a process ended by it.
constexpr int HungUp = 129;     // SIGHUP: the terminal or session went away
constexpr int Break = 130;      // Ctrl-C or Ctrl-Break seen by DOS, or SIGINT
constexpr int Terminated = 143; // SIGTERM

} // namespace exit_status
