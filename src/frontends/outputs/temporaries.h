#pragma once
// The temporary files being written at this moment, so that every way out of a run can remove
// them: the writer's own commit and discard, and the signal handlers, which may only make
// async-signal-safe calls (the names are kept in static storage, removal is one unlinkat each).
// Each is kept as its name in a folder open as a descriptor, so that it is found even when the
// folder has been moved or renamed meanwhile.

#include <string>

namespace frontends {

// Notes name, in the folder open as folder (a descriptor that stays open until the temporary is
// forgotten), as a temporary being written; returns its slot, or -1 when every slot is taken or
// the name is too long to keep (the file is then still removed by its writer, only not by a
// signal handler).
int note_temporary(int folder, const std::string& name);

// The temporary of slot is gone (renamed into place or removed). -1 is ignored.
void forget_temporary(int slot);

// Removes every temporary noted and not yet forgotten. Safe in a signal handler.
void remove_temporaries();

} // namespace frontends
