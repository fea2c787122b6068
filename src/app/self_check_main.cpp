// palette-show-self-check: the self-check on the emulated PC, its files written to the folder
// named on the command line. The same program built for DOS writes the same files.

#include <cstdio>
#include <string>

#include "machine/machine.h"
#include "self_check/output.h"
#include "self_check/self_check.h"

namespace {

std::string folder;
std::FILE* file = nullptr;

} // namespace

namespace self_check {

bool create_output(const char* name)
{
	file = std::fopen((folder + "/" + name).c_str(), "wb");
	return file != nullptr;
}

bool write_output(const std::uint8_t* bytes, std::uint16_t length)
{
	return file != nullptr && std::fwrite(bytes, 1, length, file) == length;
}

bool close_output()
{
	const bool closed = file != nullptr && std::fclose(file) == 0;
	file = nullptr;
	return closed;
}

} // namespace self_check

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fputs("usage: palette-show-self-check FOLDER\n", stderr);
		return 2;
	}
	folder = argv[1];
	machine::Machine pc;
	const machine::RunResult result = pc.run(self_check::main);
	if (!result.message.empty()) {
		std::fprintf(stderr, "palette-show-self-check: %s\n", result.message.c_str());
	}
	return result.status;
}
