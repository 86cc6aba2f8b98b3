/*
 * Unit tests for the platform file layer: a text reader, a text writer, a binary prefix reader,
 * and the failure, format and console-capture helpers. The reader's get() and read_run() must
 * deliver the same text. In that text a carriage return is dropped and the byte after it is taken
 * as it is, even another carriage return, and byte 26 ends the text wherever it stands. The writer
 * widens each line feed it is given to CR LF, but bytes placed through room() and commit() go out
 * unchanged. Each test works in its own scratch directory, and console capture is restored before
 * the test ends.
 */
#include "platform/failure.h"
#include "platform/textio.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace {

// The raw bytes written to a file and the text a reader must deliver from them; name also labels
// the generated test instance.
struct reading_case {
    const char* name;
    std::string raw;
    std::string text;
};

// What a text read delivers for the raw bytes of a file.
const reading_case reading_cases[] = {
    {"plain", "ab\ncd\n", "ab\ncd\n"},
    {"crlf_loses_cr", "ab\r\ncd\r\n", "ab\ncd\n"},
    {"lone_cr_joins", "ab\rcd", "abcd"},
    {"second_cr_delivered", std::string("a\r\r\nb"), "a\r\nb"},
    {"three_crs", std::string("a\r\r\rb"), "a\rb"},
    {"byte26_ends",
     std::string("ab\x1a"
                 "cd"),
     "ab"},
    {"byte26_after_cr_ends",
     std::string("ab\r\x1a"
                 "cd"),
     "ab"},
    {"cr_last_dropped", "ab\r", "ab"},
    {"byte26_first",
     std::string("\x1a"
                 "abc"),
     ""},
    {"empty", "", ""},
    {"nul_and_high_bytes", std::string("a\0\xff\x80", 4), std::string("a\0\xff\x80", 4)},
};

// Lets gtest show a failing parameter by its name rather than by raw bytes that may hold NUL, CR
// or byte 26; it is found by argument-dependent lookup because it shares reading_case's namespace.
void PrintTo(const reading_case& c, std::ostream* os) {
    *os << c.name;
}

// Parameterized over reading_cases, so each case is checked both byte by byte and in runs.
class TextReading : public ::testing::TestWithParam<reading_case> {};

TEST_P(TextReading, GetDeliversTheTextBytes) {
    scratch_dir dir;
    write_file(dir / "f", GetParam().raw);
    platform::text_reader in;
    ASSERT_TRUE(in.open((dir / "f").c_str()));
    std::string got;
    // get() returns each byte as a non-negative int and a negative value at the end, so NUL and
    // 0xFF in nul_and_high_bytes are never taken for the end.
    for (int c = in.get(); c >= 0; c = in.get()) {
        got += static_cast<char>(c);
    }
    EXPECT_EQ(got, GetParam().text);
    EXPECT_EQ(in.get(), -1) << "the end stays the end";
    // Reaching the end is not a failure; failed() is kept for read errors such as reading a
    // directory.
    EXPECT_FALSE(in.failed());
}

// Joins every run read_run() hands out, stopping at the first empty one, so an empty run before
// the end would cut the text short. It uses EXPECT rather than ASSERT because gtest's ASSERT
// macros only work in functions returning void.
std::string runs_of(const std::string& path) {
    platform::text_reader in;
    EXPECT_TRUE(in.open(path.c_str()));
    std::string got;
    for (std::string_view run = in.read_run(); !run.empty(); run = in.read_run()) {
        got += run;
    }
    return got;
}

TEST_P(TextReading, RunsDeliverTheSameBytes) {
    scratch_dir dir;
    write_file(dir / "f", GetParam().raw);
    EXPECT_EQ(runs_of(dir / "f"), GetParam().text);
}

// Names each instance after its case, so the names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, TextReading, ::testing::ValuesIn(reading_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextReading, SpecialBytesAtTheReadBufferBoundary) {
    // A carriage return or a byte 26 around the end of the first 64 KiB
    // block (65536 bytes), by get() and by runs alike.
    struct boundary_case {
        // 65535 'x' put the tail's first byte at offset 65535, the last byte of the first 64 KiB
        // block, and its second byte first in the next block.
        std::string raw_tail; // behind 65535 'x'
        std::string text_tail;
    };
    const boundary_case cases[] = {
        {"\r\ny", "\ny"},     // CR last in the block, its LF first in the next
        {"\r\x1ay", ""},      // CR last, 26 first in the next: the end
        {"y\x1az", "y"},      // 26 first in the next block
        {"\r\r\ny", "\r\ny"}, // CR last, the second CR taken whole
        {"\r", ""},           // CR last in the file
    };
    for (const boundary_case& c : cases) {
        scratch_dir dir;
        write_file(dir / "f", std::string(65535, 'x') + c.raw_tail);
        const std::string expected = std::string(65535, 'x') + c.text_tail;
        platform::text_reader in;
        ASSERT_TRUE(in.open((dir / "f").c_str()));
        std::string got;
        for (int ch = in.get(); ch >= 0; ch = in.get()) {
            got += static_cast<char>(ch);
        }
        EXPECT_EQ(got, expected);
        // runs_of opens the file afresh with its own reader, so both ways of reading start from
        // the beginning.
        EXPECT_EQ(runs_of(dir / "f"), expected);
    }
}

TEST(TextReading, MissingFileDoesNotOpen) {
    scratch_dir dir;
    platform::text_reader in;
    EXPECT_FALSE(in.open((dir / "missing").c_str()));
}

// Opening a directory succeeds here but reading it fails, so get() gives -1 and failed() tells
// this apart from an empty file.
TEST(TextReading, DirectoryIsAReadErrorNotAnEmptyFile) {
    scratch_dir dir;
    platform::text_reader in;
    ASSERT_TRUE(in.open(dir.path().c_str()));
    EXPECT_EQ(in.get(), -1);
    EXPECT_TRUE(in.failed());
}

// Every line feed is widened without regard to the byte before it, so "b\r\n" becomes "b\r\r\n";
// put('\n') is widened too.
TEST(TextWriting, EveryLineFeedBecomesCrLf) {
    scratch_dir dir;
    platform::text_writer out;
    ASSERT_TRUE(out.open((dir / "f").c_str()));
    out.write("a\nb\r\n\n");
    out.put('\n');
    out.put('c');
    // ASSERT so that a failed close stops the test before the file contents are compared.
    ASSERT_TRUE(out.close());
    EXPECT_EQ(read_file(dir / "f"), "a\r\nb\r\r\n\r\n\r\nc");
}

// 50000 lines of 5 bytes become 300000 bytes once widened, far more than one writer buffer holds.
TEST(TextWriting, LongTextCrossesTheBufferIntact) {
    scratch_dir dir;
    std::string text;
    for (int i = 0; i < 50000; ++i) {
        text += "line\n";
    }
    platform::text_writer out;
    ASSERT_TRUE(out.open((dir / "f").c_str()));
    out.write(text);
    ASSERT_TRUE(out.close());
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        expected += "line\r\n";
    }
    EXPECT_EQ(read_file(dir / "f"), expected);
}

TEST(TextWriting, LineFeedsAnywhereInTheBlocks) {
    // Texts of every length up to 100 with no line feed, only line feeds, or
    // one every k bytes: line feeds at every place of the 16- and 8-byte
    // blocks the writer takes, and texts that end inside one.
    for (std::size_t length = 0; length <= 100; ++length) {
        // every 0 means no line feed, 1 means only line feeds, and k above 1 puts one at each
        // index i with i % k == k - 1. For example k = 3 and length 7 give "ab\nde\ng", the
        // letters coming from 'a' + i % 26.
        for (std::size_t every = 0; every <= 17; ++every) {
            std::string text, expected;
            for (std::size_t i = 0; i < length; ++i) {
                const bool lf = every == 1 || (every > 1 && i % every == every - 1);
                text += lf ? '\n' : static_cast<char>('a' + i % 26);
                expected += lf ? std::string("\r\n") : std::string(1, text.back());
            }
            scratch_dir dir;
            platform::text_writer out;
            ASSERT_TRUE(out.open((dir / "f").c_str()));
            out.write(text);
            ASSERT_TRUE(out.close());
            // The length and step go into the message so a failing combination can be found among
            // the 101 * 18 runs.
            ASSERT_EQ(read_file(dir / "f"), expected) << length << " " << every;
        }
    }
}

TEST(TextWriting, TextMadeInPlaceIsWrittenAsItIs) {
    // Lines made in the writer's room, between widened text, across many
    // buffers: their bytes unchanged (a line feed among them too), in order.
    scratch_dir dir;
    platform::text_writer out;
    ASSERT_TRUE(out.open((dir / "f").c_str()));
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        out.write("w\n");
        expected += "w\r\n";
        const std::string line = "line " + std::to_string(i) + " \n as is\r\n";
        // The test treats room(64) as space for up to 64 bytes and hands commit() the end of what
        // it filled. The longest line here, for i = 4999, is 19 bytes, so it always fits.
        char* room = out.room(64);
        line.copy(room, line.size());
        out.commit(room + line.size());
        expected += line;
    }
    ASSERT_TRUE(out.close());
    EXPECT_EQ(read_file(dir / "f"), expected);
}

// /dev/full opens but makes every write fail with no space left; write() returns nothing, so the
// failure has to be reported by close().
TEST(TextWriting, FullDeviceIsReportedAtClose) {
    platform::text_writer out;
    ASSERT_TRUE(out.open("/dev/full"));
    out.write("ambient 0.5\n");
    EXPECT_FALSE(out.close());
}

TEST(TextWriting, MissingDirectoryDoesNotOpen) {
    scratch_dir dir;
    platform::text_writer out;
    EXPECT_FALSE(out.open((dir / "no/such/file").c_str()));
}

TEST(TextWriting, DestructorFlushesWhatWasWritten) {
    // The way out on an error: an open writer still leaves its bytes behind.
    scratch_dir dir;
    {
        platform::text_writer out;
        ASSERT_TRUE(out.open((dir / "f").c_str()));
        out.write("header\n");
    }
    EXPECT_EQ(read_file(dir / "f"), "header\r\n");
}

// 300 bytes of values 0 to 255 and then 0 to 43, but only sizeof buf = 256 are asked for; the rest
// of the file is left unread and the status is still ok.
TEST(BinaryReading, EveryByteUnchangedAndTheRestIgnored) {
    scratch_dir dir;
    std::string raw;
    for (int i = 0; i < 300; ++i) {
        raw += static_cast<char>(i % 256);
    }
    write_file(dir / "f", raw);
    unsigned char buf[256];
    std::size_t got = 0;
    EXPECT_EQ(platform::read_binary_prefix((dir / "f").c_str(), buf, sizeof buf, got),
              platform::read_status::ok);
    ASSERT_EQ(got, 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(buf[i], i) << "byte " << i; // 13 and 26 included
    }
}

TEST(BinaryReading, ShortFileMissingFileAndDirectory) {
    scratch_dir dir;
    write_file(dir / "short", "abc");
    unsigned char buf[10];
    // got starts at 99 so that the check shows it is overwritten with the count actually read, 3.
    std::size_t got = 99;
    EXPECT_EQ(platform::read_binary_prefix((dir / "short").c_str(), buf, sizeof buf, got),
              platform::read_status::ok);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(platform::read_binary_prefix((dir / "missing").c_str(), buf, sizeof buf, got),
              platform::read_status::cannot_open);
    // A directory opens but cannot be read, giving read_error rather than cannot_open.
    EXPECT_EQ(platform::read_binary_prefix(dir.path().c_str(), buf, sizeof buf, got),
              platform::read_status::read_error);
}

// format fills printf-style %s fields, and fail() must throw platform::failure carrying its
// message unchanged.
TEST(Failure, FormatAndFail) {
    EXPECT_EQ(platform::format("Could not open '%s'\r\n", "x.trk"), "Could not open 'x.trk'\r\n");
    EXPECT_EQ(platform::format("%s", ""), "");
    try {
        platform::fail("Some error\r\n");
        FAIL() << "fail returned";
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message, "Some error\r\n");
    }
}

// capture_console returns the previous target so it can be put back afterwards; say() appends
// every byte, NUL included.
TEST(Failure, ConsoleCaptureCollectsEveryByte) {
    std::string captured;
    std::string* before = platform::capture_console(&captured);
    platform::say("Rotated 0.00 degrees\r\n");
    platform::say(std::string_view("a\0b", 3));
    platform::capture_console(before);
    // The explicit length is needed because the literal holds a NUL: the 22 bytes of the first
    // message plus the 3 of the second make 25.
    EXPECT_EQ(captured, std::string("Rotated 0.00 degrees\r\na\0b", 25));
}

} // namespace
