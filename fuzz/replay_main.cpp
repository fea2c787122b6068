// A fuzz target's body without libFuzzer: every file named, or every file in the folders
// named, goes through it once. It lets any compiler's test build run the seed corpus (under
// the sanitizers in theirs); a broken promise aborts, as in the fuzzer.
//
//   NAME_replay FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		std::fprintf(stderr, "cannot read %s\n", path.c_str());
		return false;
	}
	std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// An empty input still comes with a pointer to memory, as libFuzzer gives it.
	bytes.reserve(1);
	LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	std::vector<std::filesystem::path> inputs;
	for (int i = 1; i < argc; ++i) {
		const std::filesystem::path path(argv[i]);
		if (std::filesystem::is_directory(path)) {
			for (const auto& entry : std::filesystem::directory_iterator(path)) {
				if (entry.is_regular_file()) {
					inputs.push_back(entry.path());
				}
			}
		} else {
			inputs.push_back(path);
		}
	}
	std::sort(inputs.begin(), inputs.end());
	if (inputs.empty()) {
		std::fputs("no inputs to replay\n", stderr);
		return 1;
	}
	for (const auto& path : inputs) {
		if (!replay(path)) {
			return 1;
		}
	}
	std::printf("%zu inputs replayed\n", inputs.size());
	return 0;
}
