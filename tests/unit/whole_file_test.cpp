#include "platform/failure.h"
#include "platform/whole_file.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <string>

using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace fs = std::filesystem;

namespace {

std::string failure_of(const std::string& path, const std::string& bytes) {
    try {
        platform::write_output_file(path.c_str(), bytes);
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

int entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(OutputFile, NewFileHasTheBytesAndTheUsualMode) {
    scratch_dir dir;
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
    ASSERT_EQ(::chmod((dir / "out").c_str(), 0640), 0);
    platform::write_output_file((dir / "out").c_str(), "new");
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(mode_of(dir / "out"), 0640u);
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST(OutputFile, ALinkStaysALinkAndItsFileIsReplaced) {
    scratch_dir dir;
    write_file(dir / "real", "old");
    fs::create_symlink("real", dir / "link");
    platform::write_output_file((dir / "link").c_str(), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_file(dir / "real"), "new");
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndKept) {
    platform::write_output_file("/dev/null", "anything");
    EXPECT_TRUE(fs::exists("/dev/null"));
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(failure_of("/dev/full", "x"), "Could not write '/dev/full'\r\n");
        EXPECT_TRUE(fs::exists("/dev/full"));
    }
}

TEST(OutputFile, AFolderThatIsMissingIsReportedAndNothingIsMade) {
    scratch_dir dir;
    const std::string path = dir / "missing/out";
    EXPECT_EQ(failure_of(path, "x"), "Could not open '" + path + "'\r\n");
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
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

TEST(OutputFile, LeavesNoDescriptorOpen) {
    scratch_dir dir;
    const int before = open_descriptors();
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
