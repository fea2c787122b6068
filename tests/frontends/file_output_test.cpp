// The one way files are written, against what a careless user or another user of a shared
// folder can put in its way. Everything happens in a fresh folder of the test's; devices are
// reached only through links made there, to a terminal the test opens itself.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/outputs/file_output.h"
#include "frontends/outputs/temporaries.h"
#include "fifo_reader.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using frontends::OutputFile;
using frontends::write_file;

std::string contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

void put(const std::string& path, const std::string& bytes)
{
	std::ofstream(path, std::ios::binary) << bytes;
}

// The names in folder, sorted.
std::vector<std::string> names_in(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

bool is_temporary_name(const std::string& name)
{
	return std::regex_match(name, std::regex("palette-show-[a-z2-7]{10}\\.part"));
}

TEST(FileOutput, ANewFileAppearsWholeOnlyAtCommitWithTheUmasksPermissions)
{
	const std::string dir = testing_support::scratch_directory();
	const std::string path = dir + "/shot.png";
	const mode_t old_mask = ::umask(027);
	OutputFile file;
	ASSERT_EQ(file.open(path), "");
	::umask(old_mask);
	file.write("first ");
	file.write(std::string_view("second"));
	// Before the commit: only a temporary, named for what it is.
	const auto before = names_in(dir);
	ASSERT_EQ(before.size(), 1u);
	EXPECT_TRUE(is_temporary_name(before[0])) << before[0];
	EXPECT_EQ(file.size(), 12u);
	EXPECT_EQ(file.commit(), "");
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"shot.png"});
	EXPECT_EQ(contents(path), "first second");
	EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
}

TEST(FileOutput, AnExistingFileStaysAsItWasUntilCommitAndAfterDiscard)
{
	const std::string dir = testing_support::scratch_directory();
	const std::string path = dir + "/trace";
	put(path, "old");
	{
		OutputFile file;
		ASSERT_EQ(file.open(path), "");
		file.write("new bytes");
		EXPECT_EQ(contents(path), "old");
		file.discard();
	}
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"trace"});
	EXPECT_EQ(contents(path), "old");
	{
		OutputFile file;
		ASSERT_EQ(file.open(path), "");
		file.write("new bytes");
		// Left without a commit: the destructor drops it.
	}
	EXPECT_EQ(contents(path), "old");
	EXPECT_EQ(write_file(path, "new bytes"), "");
	EXPECT_EQ(contents(path), "new bytes");
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"trace"});
}

TEST(FileOutput, NamesUpToTheLongestAFolderTakesWork)
{
	const std::string dir = testing_support::scratch_directory();
	for (const std::size_t length : {245u, 250u, 255u}) {
		SCOPED_TRACE(length);
		const std::string name = std::string(length - 4, 'n') + ".png";
		EXPECT_EQ(write_file(dir + "/" + name, "png"), "");
		EXPECT_EQ(contents(dir + "/" + name), "png");
	}
	EXPECT_EQ(names_in(dir).size(), 3u);
	const std::string too_long = dir + "/" + std::string(256, 'n');
	EXPECT_EQ(write_file(too_long, "png"), "cannot write " + too_long + ": File name too long");
}

// Another user of a shared folder plants links where a writer with a predictable temporary
// name would write: under the name and process id of this one, and the name with a suffix.
TEST(FileOutput, LinksPlantedBesideTheNameAreNeverFollowed)
{
	const std::string dir = testing_support::scratch_directory();
	const std::string victim = dir + "/victim";
	put(victim, "precious");
	const std::string path = dir + "/out.png";
	for (const std::string& planted :
		{path + ".part-" + std::to_string(::getpid()), path + ".part", path + ".tmp", path + "~"}) {
		fs::create_symlink(victim, planted);
	}
	EXPECT_EQ(write_file(path, "picture"), "");
	EXPECT_EQ(contents(victim), "precious");
	EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
	EXPECT_EQ(contents(path), "picture");
}

TEST(FileOutput, ALinkIsFollowedToTheFileItNamesAndStays)
{
	const std::string dir = testing_support::scratch_directory();
	fs::create_directory(dir + "/elsewhere");
	const std::string target = dir + "/elsewhere/real.gif";
	put(target, "old");
	fs::create_symlink("elsewhere/real.gif", dir + "/link.gif");
	fs::create_symlink(dir + "/link.gif", dir + "/link-to-link.gif");
	EXPECT_EQ(write_file(dir + "/link-to-link.gif", "new"), "");
	EXPECT_TRUE(fs::is_symlink(dir + "/link.gif"));
	EXPECT_TRUE(fs::is_symlink(dir + "/link-to-link.gif"));
	EXPECT_EQ(contents(target), "new");
	// The temporary went beside the file it replaced, and is gone.
	EXPECT_EQ(names_in(dir + "/elsewhere"), std::vector<std::string>{"real.gif"});
	EXPECT_EQ(names_in(dir), (std::vector<std::string>{"elsewhere", "link-to-link.gif", "link.gif"}));
}

TEST(FileOutput, WhatCannotBeWrittenIsRefusedWithNothingMade)
{
	const std::string dir = testing_support::scratch_directory();
	fs::create_directory(dir + "/folder");
	fs::create_symlink(dir + "/missing/file", dir + "/dangling");
	struct Case {
		std::string path;
		std::string error;
	};
	const Case cases[] = {
		{dir + "/folder", "cannot write " + dir + "/folder: it is a folder"},
		{dir + "/dangling", "cannot write " + dir + "/dangling: it is a symbolic link to nothing"},
		{dir + "/missing/a.png", "cannot write " + dir + "/missing/a.png: No such file or directory"},
		{"", "cannot write a file with no name"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		OutputFile file;
		EXPECT_EQ(file.open(c.path), c.error);
		EXPECT_FALSE(file.is_open());
		EXPECT_EQ(file.commit(), "cannot write " + c.path + ": not open");
	}
	EXPECT_EQ(names_in(dir), (std::vector<std::string>{"dangling", "folder"}));
	EXPECT_TRUE(fs::is_empty(dir + "/folder"));
}

// A FIFO is written in place, as the bytes come, and stays a FIFO.
TEST(FileOutput, AFifoIsStreamedIntoNotReplaced)
{
	const std::string dir = testing_support::scratch_directory();
	const std::string fifo = dir + "/pipe.y4m";
	ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
	testing_support::FifoReader reader(fifo);
	{
		OutputFile file;
		ASSERT_EQ(file.open(fifo), "");
		EXPECT_EQ(file.temporary(), "");
		file.write("YUV4MPEG2 ");
		file.write(std::string(100'000, 'x'));
		// A pipe cannot go back to mend a header.
		file.overwrite(0, "Z");
		EXPECT_TRUE(file.failed());
		EXPECT_EQ(file.commit(), "cannot write " + fifo + ": Illegal seek");
	}
	const std::string& received = reader.finish();
	EXPECT_FALSE(reader.timed_out()) << "the FIFO was not written and closed";
	EXPECT_EQ(received.substr(0, 10), "YUV4MPEG2 ");
	EXPECT_EQ(received.size(), 100'010u);
	EXPECT_TRUE(fs::is_fifo(fifo));
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe.y4m"});
}

// A device, reached through a link as /dev/stdout is: the terminal of a pseudo-terminal pair
// the test opens, whose other side reads what was written.
TEST(FileOutput, ADeviceBehindALinkIsWrittenInPlace)
{
	const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
	ASSERT_GE(master, 0);
	ASSERT_EQ(::grantpt(master), 0);
	ASSERT_EQ(::unlockpt(master), 0);
	const std::string terminal = ::ptsname(master);
	const std::string dir = testing_support::scratch_directory();
	const std::string link = dir + "/screen.png";
	fs::create_symlink(terminal, link);
	EXPECT_EQ(write_file(link, "PNGBYTES"), "");
	char got[64] = {};
	const ssize_t n = ::read(master, got, sizeof got - 1);
	EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "PNGBYTES");
	EXPECT_TRUE(fs::is_symlink(link));
	EXPECT_TRUE(fs::is_character_file(terminal));
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"screen.png"});
	::close(master);
}

// A write that fails part way (a file size limit stands in for a full disk) leaves neither the
// file nor its temporary, and says why; in a child process of its own, for the limit.
TEST(FileOutput, AFailedWriteLeavesNothingAndSaysWhy)
{
	const std::string dir = testing_support::scratch_directory();
	const std::string path = dir + "/big.gif";
	put(path, "old");
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		std::signal(SIGXFSZ, SIG_IGN);
		const rlimit limit{4096, 4096};
		::setrlimit(RLIMIT_FSIZE, &limit);
		OutputFile file;
		if (!file.open(path).empty()) {
			::_exit(10);
		}
		file.write(std::string(1 << 21, 'x'));
		const std::string error = file.commit();
		::_exit(error == "cannot write " + path + ": File too large" ? 0 : 11);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"big.gif"});
	EXPECT_EQ(contents(path), "old");
}

// What a signal handler does on the way out: every temporary being written goes.
TEST(FileOutput, TemporariesBeingWrittenCanAllBeRemovedAtOnce)
{
	const std::string dir = testing_support::scratch_directory();
	OutputFile first;
	OutputFile second;
	ASSERT_EQ(first.open(dir + "/a.gif"), "");
	ASSERT_EQ(second.open(dir + "/b.y4m"), "");
	OutputFile moved = std::move(second);
	EXPECT_EQ(names_in(dir).size(), 2u);
	frontends::remove_temporaries();
	EXPECT_TRUE(fs::is_empty(dir));
	// Writers that were cut short this way fail at commit, leaving nothing.
	EXPECT_NE(first.commit(), "");
	EXPECT_NE(moved.commit(), "");
	EXPECT_TRUE(fs::is_empty(dir));
}

// Letters that give the names asked for, in turn, then "zzzzzzzzzz"; counts how many were
// asked for.
struct ScriptedLetters {
	std::vector<std::string> names;
	int asked = 0;
	std::string operator()()
	{
		const std::size_t n = static_cast<std::size_t>(asked++);
		return n < names.size() ? names[n] : "zzzzzzzzzz";
	}
};

// Someone who knows the next name a temporary will take puts something there first: it is
// never opened, written or followed, and the temporary takes a name of its own.
TEST(FileOutput, ATemporarysNameTakenBeforehandIsLeftAndAnotherTried)
{
	struct Case {
		const char* name;
		std::function<void(const std::string& at, const std::string& victim)> plant;
	};
	const Case cases[] = {
		{"a file", [](const std::string& at, const std::string&) { put(at, "planted"); }},
		{"a link to a file", [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); }},
		{"a link to nothing",
			[](const std::string& at, const std::string& victim) { fs::create_symlink(victim + "-new", at); }},
		{"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string dir = testing_support::scratch_directory();
		const std::string victim = dir + "/victim";
		put(victim, "precious");
		const std::string taken = dir + "/palette-show-aaaaaaaaaa.part";
		c.plant(taken, victim);
		const auto before = fs::symlink_status(taken).type();

		const int folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		ASSERT_GE(folder, 0);
		std::string name;
		ScriptedLetters letters{{"aaaaaaaaaa", "bbbbbbbbbb"}};
		const int fd = frontends::create_temporary(folder, name, std::ref(letters));
		ASSERT_GE(fd, 0) << std::strerror(errno);
		EXPECT_EQ(name, "palette-show-bbbbbbbbbb.part");
		EXPECT_EQ(letters.asked, 2);
		ASSERT_EQ(::write(fd, "bytes", 5), 5);
		::close(fd);
		::close(folder);

		EXPECT_EQ(contents(dir + "/" + name), "bytes");
		EXPECT_EQ(fs::symlink_status(taken).type(), before);
		if (before == fs::file_type::regular) {
			EXPECT_EQ(contents(taken), "planted");
		}
		EXPECT_EQ(contents(victim), "precious");
		EXPECT_FALSE(fs::exists(fs::symlink_status(victim + "-new")));
	}
}

// Every name tried is taken: after 64 the temporary gives up, saying so; a failure other than
// a taken name is said at once.
TEST(FileOutput, ATemporaryGivesUpWhenNoNameCanBeHad)
{
	const std::string dir = testing_support::scratch_directory();
	put(dir + "/palette-show-aaaaaaaaaa.part", "planted");
	const int folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(folder, 0);
	std::string name;
	int asked = 0;
	const auto same = [&asked] {
		++asked;
		return std::string("aaaaaaaaaa");
	};
	errno = 0;
	EXPECT_EQ(frontends::create_temporary(folder, name, same), -1);
	EXPECT_EQ(errno, EEXIST);
	EXPECT_EQ(asked, 64);

	int long_asked = 0;
	const auto too_long = [&long_asked] {
		++long_asked;
		return std::string(300, 'a');
	};
	errno = 0;
	EXPECT_EQ(frontends::create_temporary(folder, name, too_long), -1);
	EXPECT_EQ(errno, ENAMETOOLONG);
	EXPECT_EQ(long_asked, 1);
	::close(folder);
	EXPECT_EQ(names_in(dir), std::vector<std::string>{"palette-show-aaaaaaaaaa.part"});
	EXPECT_EQ(contents(dir + "/palette-show-aaaaaaaaaa.part"), "planted");
}

// A series of fresh names, as the numbered screenshots and recordings use: shot-N.png up to
// shot-3.png.
frontends::FreshNames shots_in(const std::string& dir)
{
	return [dir](int n) { return n > 3 ? std::string() : dir + "/shot-" + std::to_string(n) + ".png"; };
}

// The name chosen because it was free is taken between the choice and the commit, by a file
// or by something a writer through the name would follow or block on: it is left as it is and
// the file takes the next number.
TEST(FileOutput, AFreshNameTakenBeforeTheCommitIsKeptAndTheFileTakesTheNext)
{
	const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> takers{
		{"a file", [](const std::string& name) { put(name, "theirs"); }},
		{"a link to a file", [](const std::string& name) { fs::create_symlink("victim", name); }},
		{"a link to nothing", [](const std::string& name) { fs::create_symlink("nothing", name); }},
		{"a FIFO", [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }},
	};
	for (const auto& [what, take] : takers) {
		SCOPED_TRACE(what);
		const std::string dir = testing_support::scratch_directory();
		put(dir + "/victim", "precious");
		const auto names = shots_in(dir);
		OutputFile file;
		ASSERT_EQ(file.open_fresh(names, 1), "");
		file.write("ours");
		take(names(1));
		ASSERT_EQ(file.commit(), "");
		EXPECT_EQ(file.path(), names(2));
		EXPECT_EQ(file.number(), 2);
		EXPECT_EQ(contents(names(2)), "ours");
		EXPECT_EQ(contents(dir + "/victim"), "precious");
		if (what == "a file") {
			EXPECT_EQ(contents(names(1)), "theirs");
		}
		EXPECT_EQ(names_in(dir), (std::vector<std::string>{"shot-1.png", "shot-2.png", "victim"}));
	}
}

// Two writers into one folder (two runs sharing a screenshot folder) both find number 1 free:
// each file gets a name of its own. When the series runs out, the commit fails, saying so,
// and nothing is replaced or left behind.
TEST(FileOutput, WritersRacingForOneFreshNameEachGetTheirOwnUntilNoneIsLeft)
{
	const std::string dir = testing_support::scratch_directory();
	const auto names = shots_in(dir);
	std::vector<OutputFile> files(4);
	for (std::size_t i = 0; i < files.size(); ++i) {
		ASSERT_EQ(files[i].open_fresh(names, 1), "");
		files[i].write("writer " + std::to_string(i));
	}
	for (std::size_t i = 0; i < 3; ++i) {
		EXPECT_EQ(files[i].commit(), "");
		EXPECT_EQ(files[i].path(), names(static_cast<int>(i) + 1));
	}
	EXPECT_EQ(files[3].commit(), "cannot write " + names(3) + ": File exists");
	EXPECT_EQ(names_in(dir), (std::vector<std::string>{"shot-1.png", "shot-2.png", "shot-3.png"}));
	for (int n = 1; n <= 3; ++n) {
		EXPECT_EQ(contents(names(n)), "writer " + std::to_string(n - 1));
	}
}

// In another process, as a second run would be: the same outcome through the file system alone.
TEST(FileOutput, TwoProcessesCommittingOneFreshNameKeepBothFiles)
{
	const std::string dir = testing_support::scratch_directory();
	const auto names = shots_in(dir);
	OutputFile file;
	ASSERT_EQ(file.open_fresh(names, 1), "");
	file.write("parent");
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		OutputFile other;
		const bool ok = other.open_fresh(names, 1).empty() && (other.write("child"), other.commit().empty())
			&& other.path() == names(1);
		std::_Exit(ok ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	ASSERT_EQ(file.commit(), "");
	EXPECT_EQ(contents(names(1)), "child");
	EXPECT_EQ(contents(names(2)), "parent");
}

// Where a file system cannot rename without replacing, a hard link claims the name: it fails
// on whatever is there, the file staying where it was.
TEST(FileOutput, TheHardLinkWayNeverReplacesEither)
{
	const std::string dir = testing_support::scratch_directory();
	put(dir + "/ours", "ours");
	put(dir + "/taken", "theirs");
	fs::create_symlink("nothing", dir + "/dangling");
	EXPECT_EQ(frontends::link_new_by_hard_link(dir + "/ours", dir + "/taken"), EEXIST);
	EXPECT_EQ(frontends::link_new_by_hard_link(dir + "/ours", dir + "/dangling"), EEXIST);
	EXPECT_EQ(contents(dir + "/taken"), "theirs");
	EXPECT_EQ(frontends::link_new_by_hard_link(dir + "/ours", dir + "/new"), 0);
	EXPECT_EQ(names_in(dir), (std::vector<std::string>{"dangling", "new", "taken"}));
	EXPECT_EQ(contents(dir + "/new"), "ours");
}

} // namespace
