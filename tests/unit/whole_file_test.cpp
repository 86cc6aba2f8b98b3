/*
 * Unit tests pin down how platform::read_whole_file and platform::write_output_file behave on
 * regular files, devices, pipes, links and failures. A read takes a byte limit and a description,
 * and a file longer than the limit fails with a message naming both. A write must take the
 * target's name, keep its mode and links, and leave no temporary file or open descriptor behind.
 * Failures are caught as platform::failure and compared by their message text, which ends in CRLF.
 * Each test works in its own scratch_dir, so counting that folder's entries shows whether anything
 * extra was left.
 */
#include "platform/failure.h"
#include "platform/whole_file.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>

using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace fs = std::filesystem;

namespace {

// Returns the message of the failure a write throws, or an empty string when the write succeeds,
// so a write that wrongly succeeds shows up as a mismatch against the expected message.
std::string failure_of(const std::string& path, const std::string& bytes) {
    try {
        platform::write_output_file(path.c_str(), bytes);
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

// Counts every entry in dir, hidden ones included, since directory_iterator skips only . and ..;
// any count above the expected one means a temporary file survived.
int entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

// The 07777 mask keeps the permission and special bits and drops the file-type bits, so the result
// compares directly with 0644. A failed stat records a test failure and still returns bits of the
// zeroed struct.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// ---- Reading, up to a limit -------------------------------------------------------

std::string read_failure(const std::string& path, std::size_t limit) {
    // Same pattern as failure_of, but for a read with the given limit.
    try {
        platform::read_whole_file(path.c_str(), {limit, "a test file"});
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

TEST(InputFile, ReadsAFileUpToItsLimit) {
    scratch_dir dir;
    write_file(dir / "ten", std::string("0123456789"));
    write_file(dir / "empty", "");
    // Exactly at the limit passes: 10 bytes with limit 10, and an empty file with limit 0.
    EXPECT_EQ(platform::read_whole_file((dir / "ten").c_str(), {10, "a test file"}), "0123456789");
    EXPECT_EQ(platform::read_whole_file((dir / "empty").c_str(), {0, "a test file"}), "");
    // One byte over fails: 10 bytes with limit 9.
    EXPECT_EQ(read_failure(dir / "ten", 9),
              "File '" + (dir / "ten") + "' is larger than 9 bytes, the limit for a test file\r\n");
}

TEST(InputFile, ReadsADeviceOrAPipeOnlyUpToItsLimit) {
    // /dev/zero never ends: it is read to one byte past the limit and no
    // further (a read of 4 GiB would take seconds and the memory with it).
    EXPECT_EQ(read_failure("/dev/zero", 100000),
              "File '/dev/zero' is larger than 100000 bytes, the limit for a test file\r\n");
    EXPECT_EQ(platform::read_whole_file("/dev/null", {0, "a test file"}), "");
    // A pipe that holds exactly the limit, and one byte more.
    for (const std::size_t extra : {0, 1}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string bytes(1000 + extra, 'p');
        // The bytes are written before anything reads, so this relies on the pipe buffer holding
        // all 1000 or 1001 of them. Closing the write end lets the reader see end of file right
        // after them.
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        // The /dev/fd path names the read end of the pipe that is already open, so read_whole_file
        // can open it by name.
        const std::string path = "/dev/fd/" + std::to_string(fds[0]);
        if (extra == 0) {
            EXPECT_EQ(platform::read_whole_file(path.c_str(), {1000, "a test file"}), bytes);
        } else {
            EXPECT_EQ(read_failure(path, 1000),
                      "File '" + path +
                          "' is larger than 1000 bytes, the limit for a test file\r\n");
        }
        ::close(fds[0]);
    }
}

TEST(InputFile, TellsAFileThatCannotBeOpenedFromOneThatCannotBeRead) {
    scratch_dir dir;
    EXPECT_EQ(read_failure(dir / "missing", 10), "Could not open '" + (dir / "missing") + "'\r\n");
    // A directory is expected to open but fail on reading, which gives it the second message.
    EXPECT_EQ(read_failure(dir.path(), 10), "Could not read '" + dir.path() + "'\r\n");
}

// ---- Writing ---------------------------------------------------------------------

TEST(OutputFile, NewFileHasTheBytesAndTheUsualMode) {
    scratch_dir dir;
    // A umask of 022 fixes the mode a new file gets, whatever the caller's umask; the old mask is
    // restored right after the write.
    const mode_t mask = ::umask(022);
    platform::write_output_file((dir / "out").c_str(), std::string("a\0b\n", 4));
    ::umask(mask);
    EXPECT_EQ(read_file(dir / "out"), std::string("a\0b\n", 4));
    EXPECT_EQ(mode_of(dir / "out"), 0644u);
    EXPECT_EQ(entries(dir.path()), 1) << "no temporary file is left";
}

TEST(OutputFile, ReplacesAnExistingFileAndKeepsItsMode) {
    scratch_dir dir;
    write_file(dir / "out", "old and longer contents");
    // 0640 differs from the 0644 the umask would give, so finding it after the write shows the
    // mode was kept, not made anew.
    ASSERT_EQ(::chmod((dir / "out").c_str(), 0640), 0);
    platform::write_output_file((dir / "out").c_str(), "new");
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(mode_of(dir / "out"), 0640u);
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST(OutputFile, ALinkStaysALinkAndItsFileIsReplaced) {
    scratch_dir dir;
    write_file(dir / "real", "old");
    // The relative target "real" resolves inside dir, next to the link.
    fs::create_symlink("real", dir / "link");
    platform::write_output_file((dir / "link").c_str(), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_file(dir / "real"), "new");
}

TEST(OutputFile, ADanglingLinkIsWrittenThrough) {
    // As fopen does: the file the link names is created, the link stays. A
    // relative target counts from the link's folder, also along a chain.
    scratch_dir dir;
    fs::create_directory(dir / "sub");
    fs::create_symlink("sub/first", dir / "link");
    fs::create_symlink("second", dir / "sub/first");
    fs::create_symlink("../final", dir / "sub/second");
    // The chain runs link to sub/first to sub/second to ../final, which from sub is dir/final.
    platform::write_output_file((dir / "link").c_str(), "through");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "sub/first"));
    EXPECT_TRUE(fs::is_symlink(dir / "sub/second"));
    EXPECT_EQ(read_file(dir / "final"), "through");
    EXPECT_EQ(entries(dir.path()), 3) << "link, sub, final: no temporary file is left";
    // A loop of links is no file: "Could not open", as for fopen.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_EQ(failure_of(dir / "loop-a", "x"), "Could not open '" + (dir / "loop-a") + "'\r\n");
}

TEST(OutputFile, TheTemporaryNameFitsEveryValidName) {
    // 255 bytes, the longest name the folder takes: the temporary file is
    // named after a shorter piece of it.
    scratch_dir dir;
    for (const std::size_t length : {252, 255}) {
        SCOPED_TRACE(length);
        const std::string path = dir / std::string(length, 'n');
        platform::write_output_file(path.c_str(), "long");
        EXPECT_EQ(read_file(path), "long");
        platform::write_output_file(path.c_str(), "again");
        EXPECT_EQ(read_file(path), "again");
        // Removing the file each round lets the count of 0 show that no temporary file remains for
        // either length.
        fs::remove(path);
        EXPECT_EQ(entries(dir.path()), 0);
    }
}

TEST(OutputFile, AnotherHardLinkKeepsTheOldContents) {
    // The new contents are a new file that takes the name: the other name
    // of the old file still shows the old contents (docs/formats.md).
    scratch_dir dir;
    write_file(dir / "out", "old");
    fs::create_hard_link(dir / "out", dir / "other");
    platform::write_output_file((dir / "out").c_str(), "new");
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(read_file(dir / "other"), "old");
}

TEST(OutputFile, PartsAreWrittenOneAfterTheOther) {
    scratch_dir dir;
    // The empty part adds nothing, so the parts join to 16 bytes.
    platform::write_output_file((dir / "out").c_str(), {"head", "", "-middle-", "tail"});
    EXPECT_EQ(read_file(dir / "out"), "head-middle-tail");
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndKept) {
    platform::write_output_file("/dev/null", "anything");
    EXPECT_TRUE(fs::exists("/dev/null"));
    if (fs::exists("/dev/full")) {
        // Every write to /dev/full fails for lack of space, so the write itself is reported, not
        // the open, and the device node must still exist.
        EXPECT_EQ(failure_of("/dev/full", "x"), "Could not write '/dev/full'\r\n");
        EXPECT_TRUE(fs::exists("/dev/full"));
    }
}

TEST(OutputFile, AFolderThatIsMissingIsReportedAndNothingIsMade) {
    scratch_dir dir;
    const std::string path = dir / "missing/out";
    EXPECT_EQ(failure_of(path, "x"), "Could not open '" + path + "'\r\n");
    // The zero count shows no temporary file or folder was made beside the missing one.
    EXPECT_EQ(entries(dir.path()), 0);
}

TEST(OutputFile, ADirectoryIsNotReplaced) {
    scratch_dir dir;
    fs::create_directory(dir / "d");
    const std::string path = dir / "d";
    EXPECT_EQ(failure_of(path, "x"), "Could not open '" + path + "'\r\n");
    EXPECT_TRUE(fs::is_directory(path));
}

int open_descriptors() {
    int n = 0;
    // The iterator's own descriptor is counted in both calls, so it cancels out in the comparison.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

TEST(OutputFile, LeavesNoDescriptorOpen) {
    scratch_dir dir;
    const int before = open_descriptors();
    // Three writes make a leak of one descriptor per call show as a difference of three.
    for (int i = 0; i < 3; ++i) {
        platform::write_output_file((dir / "out").c_str(), "bytes");
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(OutputFile, AFileThatCannotBeWrittenWholeKeepsTheOldOne) {
    // A file-size limit of 4 KiB stands in for a full disk: the new contents
    // stop short, so the run fails and the old file stays as it was.
    scratch_dir dir;
    write_file(dir / "out", "old");
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, writing past the limit returns an error instead of killing the test
    // process. The old file is written before the limit is set.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = failure_of(dir / "out", std::string(10000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(message, "Could not write '" + (dir / "out") + "'\r\n");
    EXPECT_EQ(read_file(dir / "out"), "old");
    EXPECT_EQ(entries(dir.path()), 1) << "the temporary file is removed";
}

} // namespace
