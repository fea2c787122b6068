// The program on the caller's stack, for a build without fibers: the machine then calls the
// front end from inside the program, and no stack can be kept.
#include "machine/program_stack.h"

#include <cstdlib>

namespace machine {

struct ProgramStack::State {};
struct ProgramStack::Snapshot::Saved {};

ProgramStack::ProgramStack() = default;
ProgramStack::~ProgramStack() = default;

void ProgramStack::start(void (*entry)(void*), void* arg)
{
	entry(arg);
}

void ProgramStack::resume()
{
	std::abort();
}

bool ProgramStack::finished() const
{
	return true;
}

void ProgramStack::suspend()
{
	std::abort();
}

bool ProgramStack::on_program() const
{
	return false;
}

bool ProgramStack::can_snapshot()
{
	return false;
}

void ProgramStack::save(Snapshot&) const
{
	std::abort();
}

void ProgramStack::restore(const Snapshot&)
{
	std::abort();
}

ProgramStack::Snapshot::Snapshot() = default;
ProgramStack::Snapshot::~Snapshot() = default;
ProgramStack::Snapshot::Snapshot(Snapshot&&) noexcept = default;
ProgramStack::Snapshot& ProgramStack::Snapshot::operator=(Snapshot&&) noexcept = default;
ProgramStack::Snapshot::Snapshot(const Snapshot&) {}
ProgramStack::Snapshot& ProgramStack::Snapshot::operator=(const Snapshot&)
{
	return *this;
}

std::size_t ProgramStack::Snapshot::bytes() const
{
	return 0;
}

} // namespace machine
