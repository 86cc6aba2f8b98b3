/*
 * Tests that platform file calls work on a platform::memory_files set, not on the system's files,
 * while that set is installed with use. The fixture installs its own set in SetUp and puts back
 * the previous one in TearDown, so each test starts with an empty set. The helpers put and
 * contents fill and inspect the set directly. The tests cover whole-file reads and their messages,
 * text and binary reading, text writing, a write that runs out of memory, referred bytes,
 * same_file, and ending the set.
 */
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/memory_files.h"
#include "platform/textio.h"
#include "platform/whole_file.h"
#include "support/exhausted_heap.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A set of files in memory in use for the length of a test.
class MemoryFiles : public ::testing::Test {
  protected:
    // use returns the set that was installed, and it is kept so that TearDown can restore it.
    // Otherwise this fixture's set, which dies with the test, would stay installed.
    void SetUp() override { before_ = platform::memory_files::use(&files); }
    void TearDown() override { platform::memory_files::use(before_); }

    void put(const std::string& name, const std::string& bytes) {
        // make returns room for exactly size bytes under the name, and copy fills that room.
        bytes.copy(files.make(name, bytes.size()), bytes.size());
    }
    std::string contents(const std::string& name) const {
        const auto bytes = files.find(name);
        EXPECT_TRUE(bytes.has_value()) << name;
        // Returns an empty string for a missing file after recording the failure, so the test
        // fails without dereferencing an empty optional.
        return bytes ? std::string(*bytes) : "";
    }

    platform::memory_files files;

  private:
    platform::memory_files* before_ = nullptr;
};

// Gives the message of the failure thrown by a capped whole-file read, or an empty string if the
// read succeeded.
std::string read_failure(const char* path, std::size_t limit) {
    try {
        platform::read_whole_file(path, {limit, "a test file"});
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

TEST_F(MemoryFiles, WholeFilesAreReadWithTheSystemsMessages) {
    put("in/ten", "0123456789");
    put("empty", "");
    EXPECT_EQ(platform::read_whole_file("in/ten", {10, "a test file"}), "0123456789");
    EXPECT_EQ(platform::read_whole_file("empty", {0, "a test file"}), "");
    // Ten bytes against a limit of 9 fails, while the limit of 10 in the line above succeeds.
    EXPECT_EQ(read_failure("in/ten", 9),
              "File 'in/ten' is larger than 9 bytes, the limit for a test file\r\n");
    // Names are matched whole, so "ten" does not find "in/ten".
    EXPECT_EQ(read_failure("ten", 10), "Could not open 'ten'\r\n");
    // No file of the system is one of the set.
    EXPECT_EQ(read_failure("/dev/null", 10), "Could not open '/dev/null'\r\n");
}

TEST_F(MemoryFiles, TextAndBinaryReadsFollowTheirRules) {
    put("text", "a\r\nb\rc\x1a"
                "d");
    put("empty", "");
    platform::text_reader in;
    ASSERT_TRUE(in.open("text"));
    std::string text;
    for (int c = in.get(); c != -1; c = in.get()) {
        text += static_cast<char>(c);
    }
    // Traced from the input: "\r\n" becomes "\n", the lone "\r" is dropped, and 0x1a ends the
    // text, so "d" is never read.
    EXPECT_EQ(text, "a\nbc");
    EXPECT_FALSE(in.failed());
    ASSERT_TRUE(in.open("empty"));
    EXPECT_EQ(in.get(), -1);
    EXPECT_FALSE(in.open("missing"));

    unsigned char bytes[4] = {};
    // got starts at 9 so that the test proves the read overwrites it.
    std::size_t got = 9;
    EXPECT_EQ(platform::read_binary_prefix("text", bytes, sizeof bytes, got),
              platform::read_status::ok);
    // A binary read keeps the bytes as they are, and the first four are "a\r\nb".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "a\r\nb");
    EXPECT_EQ(platform::read_binary_prefix("empty", bytes, sizeof bytes, got),
              platform::read_status::ok);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(platform::read_binary_prefix("missing", bytes, sizeof bytes, got),
              platform::read_status::cannot_open);
}

TEST_F(MemoryFiles, OutputsAreMadeInTheSetAndReplaceWhatWasThere) {
    testsupport::scratch_dir dir;
    const std::string on_disk = dir / "out";
    put(on_disk, "an older and longer content");
    // The pieces are joined, the empty last one adds nothing, and the shorter result replaces all
    // of the older content.
    platform::write_output_file(on_disk.c_str(), {"one ", "two", ""});
    EXPECT_EQ(contents(on_disk), "one two");

    platform::text_writer out;
    ASSERT_TRUE(out.open("scene"));
    out.write("a\nb");
    char* room = out.room(8);
    // commit takes the end of what was written into room, here 2 bytes past it.
    out.commit(room + std::string("\r\n").copy(room, 2));
    ASSERT_TRUE(out.close());
    // write turned "\n" into "\r\n", while the bytes committed through room stayed as written.
    EXPECT_EQ(contents("scene"), "a\r\nb\r\n");
    // Nothing reached the system's files.
    EXPECT_FALSE(testsupport::file_exists(on_disk));
    EXPECT_FALSE(testsupport::file_exists("scene"));
}

TEST_F(MemoryFiles, AWriteThatFindsNoMemoryIsAFailedWrite) {
    // The file cannot grow: the writer says so when it closes, and nothing
    // is thrown past it.
    const std::string text(200000, 'x'); // more than the writer's buffer holds
    platform::text_writer out;
    ASSERT_TRUE(out.open("scene"));
    bool closed = true;
    {
        // While heap lives, the set cannot grow, and the failure shows up only as false from
        // close.
        testsupport::exhausted_heap heap(0);
        out.write(text);
        closed = out.close();
        EXPECT_TRUE(heap.refused());
    }
    EXPECT_FALSE(closed);
}

TEST_F(MemoryFiles, AFileReferredToIsReadWhereItIs) {
    const std::string kept = "kept bytes";
    files.refer("src/kept", kept);
    // The pointers are equal, so refer stored no copy, and kept must outlive its place in the set.
    EXPECT_EQ(files.find("src/kept")->data(), kept.data());
    EXPECT_EQ(platform::read_whole_file("src/kept", {100, "a test file"}), kept);
    // Written to, it becomes a file of its own; the bytes referred to stay.
    platform::write_output_file("src/kept", "new");
    EXPECT_EQ(contents("src/kept"), "new");
    EXPECT_EQ(kept, "kept bytes");
}

TEST_F(MemoryFiles, SameFileIsTheSameNameOfAFileThatExists) {
    put("a", "x");
    EXPECT_TRUE(platform::same_file("a", "a"));
    EXPECT_FALSE(platform::same_file("a", "./a"));
    // A name that does not exist is not the same file, even as itself.
    EXPECT_FALSE(platform::same_file("b", "b"));
    EXPECT_EQ(read_failure("a", 0),
              "File 'a' is larger than 0 bytes, the limit for a test file\r\n");
    try {
        platform::refuse_overwriting_input("a", "a");
        ADD_FAILURE() << "an output over its input was not refused";
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message, "Will not write the output over the input file 'a'\r\n");
    }
}

TEST_F(MemoryFiles, ClearForgetsEveryFileAndUseEndsTheSet) {
    put("a", "x");
    files.clear();
    EXPECT_FALSE(files.find("a").has_value());
    // With no set in use, reads go to the system's files again.
    platform::memory_files::use(nullptr);
    testsupport::scratch_dir dir;
    testsupport::write_file(dir / "f", "on disk");
    EXPECT_EQ(platform::read_whole_file((dir / "f").c_str(), {100, "a test file"}), "on disk");
}

} // namespace
