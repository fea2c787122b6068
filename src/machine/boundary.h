#pragma once
// Connects the platform boundary the program calls to the machine that runs it.

namespace machine {

class Machine;

namespace boundary {

// The program's calls go to machine from now on, and its video memory appears at the fixed
// address the program knows as A000h. Asserts that no other machine is attached.
void attach(Machine& machine);
void detach(Machine& machine);

} // namespace boundary
} // namespace machine
