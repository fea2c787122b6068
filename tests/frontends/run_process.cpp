/*
 * Starts the program under test with its output sent to files in a scratch directory, waits for
 * its end and reads the files back into the result. Each scratch directory is registered with a
 * gtest listener, made on first use, which deletes the registered directories when the current
 * test ends. Results are therefore returned as strings, while paths from scratch_directory are
 * good only within the test that asked for them.
 */
#include "run_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace testing_support {

std::string read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

namespace {

// The scratch directories made during the test that runs, removed with all they hold when it
// ends, passed or failed, so that test runs do not fill the temporary folder.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
public:
	void add(const std::string& directory) { directories_.push_back(directory); }

	void OnTestEnd(const ::testing::TestInfo&) override { remove_all(); }
	// Catches directories made outside a single test, after the last OnTestEnd.
	void OnTestProgramEnd(const ::testing::UnitTest&) override { remove_all(); }

private:
	void remove_all()
	{
		for (const auto& directory : directories_) {
			std::error_code error;
			std::filesystem::remove_all(directory, error);
			if (error) {
				// A test may have taken the rights to its folders away.
				make_writable(directory);
				std::filesystem::remove_all(directory, error);
			}
			if (error) {
				std::fprintf(stderr, "cannot remove the scratch directory %s: %s\n", directory.c_str(),
					error.message().c_str());
			}
		}
		directories_.clear();
	}

	static void make_writable(const std::string& directory)
	{
		std::error_code error;
		std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, error);
		// A directory gets its rights before the increment that opens it, so the walk can go down
		// into folders that were closed. Links are passed over because permissions would follow
		// them and change their targets.
		for (std::filesystem::recursive_directory_iterator entry(directory, error), end; !error && entry != end;
			entry.increment(error)) {
			if (entry->is_directory(error) && !entry->is_symlink(error)) {
				std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
					std::filesystem::perm_options::add, error);
			}
		}
	}

	std::vector<std::string> directories_;
};

// The listener is gtest's to delete, once registered.
ScratchCleaner& scratch_cleaner()
{
	// Built once, so the listener is appended once however many directories are made.
	static ScratchCleaner* const cleaner = [] {
		auto* made = new ScratchCleaner;
		::testing::UnitTest::GetInstance()->listeners().Append(made);
		return made;
	}();
	return *cleaner;
}

} // namespace

std::string scratch_directory()
{
	// mkdtemp replaces the six X's in place, so pattern becomes the directory's real name.
	std::string pattern = ::testing::TempDir() + "palette-show-XXXXXX";
	if (::mkdtemp(pattern.data()) == nullptr) {
		ADD_FAILURE() << "mkdtemp failed";
		return pattern;
	}
	scratch_cleaner().add(pattern);
	return pattern;
}

ProcessResult run_palette_show(const std::vector<std::string>& arguments)
{
	return run_palette_show(arguments, {});
}

ProcessResult run_palette_show(const std::vector<std::string>& arguments,
	const std::function<void(pid_t)>& while_running)
{
	const std::string dir = scratch_directory();
	const std::string out_path = dir + "/stdout";
	const std::string err_path = dir + "/stderr";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	// Files, unlike pipes, need no reader while the child runs, so large output cannot block it.
	posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	std::vector<std::string> argv_strings = {PALETTE_SHOW_EXECUTABLE};
	argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv;
	// These pointers go into argv_strings, which must not change from here until the spawn.
	for (auto& a : argv_strings) {
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);
	// The runs never reach a display, whatever the test's own environment has.
	std::vector<char*> environment;
	for (char** variable = environ; *variable != nullptr; ++variable) {
		const std::string_view entry(*variable);
		if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=")) {
			environment.push_back(*variable);
		}
	}
	environment.push_back(nullptr);
	pid_t pid = 0;
	ProcessResult result;
	if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0) {
		ADD_FAILURE() << "cannot start " << argv[0];
		return result;
	}
	posix_spawn_file_actions_destroy(&actions);
	if (while_running) {
		// Called before waitpid, so the id still belongs to this child even if it has already
		// ended.
		while_running(pid);
	}
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	// A child killed by SIGTERM, signal 15, gives 128 + 15 = 143, the same as one that exits with
	// 143 itself.
	result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	result.out = read_file(out_path);
	result.err = read_file(err_path);
	return result;
}

} // namespace testing_support
