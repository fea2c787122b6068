// SELFCHK.COM: the self-check, its files written to the current folder.

#include "dos/dos.h"
#include "self_check/output.h"
#include "self_check/self_check.h"

namespace {
int handle = -1;
}

namespace self_check {

bool create_output(const char* name)
{
	handle = dos::create_file(name);
	return handle >= 0;
}

bool write_output(const std::uint8_t* bytes, std::uint16_t length)
{
	return handle >= 0 && dos::write_file(handle, bytes, length);
}

bool close_output()
{
	const bool closed = handle >= 0 && dos::close_file(handle);
	handle = -1;
	return closed;
}

} // namespace self_check

int main()
{
	return self_check::main();
}
