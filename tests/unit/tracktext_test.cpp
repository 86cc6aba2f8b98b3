// The text form of a track: hand-written texts and the bytes they stand for,
// every message of the reader with its line and column, and round trips.
#include "platform/failure.h"
#include "support/testsupport.h"
#include "track/element_list.h"
#include "track/track_map.h"
#include "tracktext/element_check.h"
#include "tracktext/text_changes.h"
#include "tracktext/track_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using tracktext::text_to_track;
using tracktext::text_with_changes;
using tracktext::track_to_text;

// A row of 30 codes "0 0 ... 0", with `code` in column `c` (none for c = 0).
std::string row(int c = 0, const std::string& code = "0", int count = 30) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        out += i > 1 ? " " : "";
        out += i == c ? code : "0";
    }
    return out;
}

// 30 rows of zeros, one line each.
std::string zero_rows(int count = 30) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += row() + "\n";
    }
    return out;
}

// Header, elements, terrain, all zero: line 1 the header, line 2 "elements",
// lines 3..32 the element rows 1..30, line 33 "terrain", lines 34..63 the
// terrain rows 1..30.
const std::string minimal =
    "trk2scene-track 1\nelements\n" + zero_rows() + "terrain\n" + zero_rows();

// `text` with its line `n` (from 1) replaced by `line`.
std::string with_line(std::string text, int n, const std::string& line) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        start = text.find('\n', start) + 1;
    }
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end - start, line);
}

// The message text_to_track fails with, or "" when it does not fail.
std::string failure_of(const std::string& text) {
    try {
        text_to_track(text, "t.txt");
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

TEST(TrackText, MinimalTextIs1801ZeroBytes) {
    EXPECT_EQ(text_to_track(minimal, "t.txt"), std::string(1801, '\0'));
}

// A code written into one corner of each grid lands where the file layout
// puts that cell: element (c, r) at 30 (30 - r) + c - 1, terrain (c, r) at
// 901 + 30 (r - 1) + c - 1. Row 1 is the top line of each grid.
struct corner {
    const char* name;
    int c, r;
    std::size_t element_at, terrain_at;
};

const corner corners[] = {
    {"north-west", 1, 1, 870, 901},
    {"north-east", 30, 1, 899, 930},
    {"south-west", 1, 30, 0, 1771},
    {"south-east", 30, 30, 29, 1800},
};

TEST(TrackText, BothLayersAreMapsWithRowOneAtTheTop) {
    for (const corner& k : corners) {
        SCOPED_TRACE(k.name);
        std::string text = with_line(minimal, 2 + k.r, row(k.c, "7"));
        text = with_line(text, 33 + k.r, row(k.c, "9"));
        std::string expected(1801, '\0');
        expected[k.element_at] = 7;
        expected[k.terrain_at] = 9;
        EXPECT_EQ(text_to_track(text, "t.txt"), expected);
    }
}

TEST(TrackText, WriterPutsTheNorthWestCornersFirst) {
    std::string bytes(1801, '\0');
    bytes[870] = 7;  // element code of cell (1, 1)
    bytes[901] = 9;  // terrain code of cell (1, 1)
    bytes[900] = 26; // the unused byte
    const std::string text = track_to_text(bytes);
    std::string zeros29;
    for (int i = 0; i < 29; ++i) {
        zeros29 += "   0";
    }
    // The first row under each ruler.
    EXPECT_NE(text.find("elements\n#   1   2"), std::string::npos);
    EXPECT_NE(text.find("  30\n    7" + zeros29 + "  # row 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nunused 26\n"), std::string::npos);
    EXPECT_NE(text.find("  30\n    9" + zeros29 + "  # row 1\n"), std::string::npos);
    EXPECT_EQ(text.rfind("trk2scene-track 1\n", 0), 0u);
    EXPECT_NE(text.find("\nsize 1801\n"), std::string::npos);
}

TEST(TrackText, WriterNotesAShortFile) {
    const std::string note = "\n# The file ends after 1800 bytes: every code from that offset on "
                             "reads as 255.\nsize 1800\n";
    EXPECT_NE(track_to_text(std::string(1800, '\0')).find(note), std::string::npos);
    const std::string whole = track_to_text(std::string(1801, '\0'));
    EXPECT_EQ(whole.find("The file ends"), std::string::npos);
    EXPECT_NE(whole.find("\nsize 1801\n"), std::string::npos);
}

TEST(TrackText, CommentsBlankLinesTabsAndCrLf) {
    std::string text = "# a track\r\n\r\n   # indented comment\ntrk2scene-track 1 # header\r\n"
                       "\t\nelements#no blank needed\n" +
                       zero_rows(29) +
                       "0\t0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                       "5#code 5 at (30,30)\r\n" +
                       "# between the layers\nunused 3\r\nterrain\r\n" + zero_rows() +
                       "# the end\n\n";
    std::string expected(1801, '\0');
    expected[29] = 5;
    expected[900] = 3;
    EXPECT_EQ(text_to_track(text, "t.txt"), expected);
}

TEST(TrackText, SizeUnusedAndTail) {
    // A tail without a size makes the file longer.
    EXPECT_EQ(text_to_track(minimal + "tail\n1 2\n\n3\n", "t.txt"),
              std::string(1801, '\0') + "\x01\x02\x03");
    // A matching size is fine with it.
    EXPECT_EQ(text_to_track(with_line(minimal, 1, "trk2scene-track 1\nsize 1803") + "tail\n1 2\n",
                            "t.txt"),
              std::string(1801, '\0') + "\x01\x02");
    // A short file: every code from its end on is 255. Element bytes 0 and 1
    // are cells (1, 30) and (2, 30).
    std::string short_text = "trk2scene-track 1\nsize 2\nelements\n";
    for (int r = 1; r <= 30; ++r) {
        short_text += r == 30 ? "4 4" : "255 255";
        for (int c = 3; c <= 30; ++c) {
            short_text += " 255";
        }
        short_text += "\n";
    }
    short_text += "unused 255\nterrain\n";
    for (int r = 1; r <= 30; ++r) {
        short_text += "255";
        for (int c = 2; c <= 30; ++c) {
            short_text += " 255";
        }
        short_text += "\n";
    }
    EXPECT_EQ(text_to_track(short_text, "t.txt"), "\x04\x04");
}

struct bad_text {
    const char* what;
    std::string text;
    std::string message;
};

std::string at(int line, int column, const std::string& what) {
    return "File 't.txt', line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": " + what + "\r\n";
}

const std::string thirty_ones = row(0, "", 30);

std::vector<bad_text> bad_texts() {
    const std::string header = "trk2scene-track 1\n";
    return {
        {"empty text", "",
         at(1, 1, "expected the header 'trk2scene-track 1', found the end of the file")},
        {"comments only", "# nothing\n\n",
         at(3, 1, "expected the header 'trk2scene-track 1', found the end of the file")},
        {"unknown header", "track 1\n",
         at(1, 1, "expected the header 'trk2scene-track 1', found 'track'")},
        {"control bytes quoted", "\x01x\\ 1\n",
         at(1, 1, "expected the header 'trk2scene-track 1', found '\\x01x\\x5C'")},
        {"long word cut after 32 bytes", std::string(33, 'a') + "\n",
         at(1, 1,
            "expected the header 'trk2scene-track 1', found '" + std::string(32, 'a') + "...'")},
        {"no version", "trk2scene-track\n",
         at(1, 16, "expected the version 1 after 'trk2scene-track', found the end of the line")},
        {"unknown version", "trk2scene-track 2\n", at(1, 17, "unknown version '2', expected 1")},
        {"more on the header line", "trk2scene-track 1 x\n",
         at(1, 19, "expected the end of the line, found 'x'")},
        {"no element layer", header + "terrain\n",
         at(2, 1, "expected 'size' or 'elements', found 'terrain'")},
        {"nothing after the header", header,
         at(2, 1, "expected 'size' or 'elements', found the end of the file")},
        {"more on the elements line", header + "elements 5\n",
         at(2, 10, "expected the end of the line, found '5'")},
        {"row with 29 codes", with_line(minimal, 7, row(0, "0", 29)),
         at(7, 58, "row 5 of the element layer has 29 codes, expected 30")},
        {"row with 31 codes", with_line(minimal, 40, row(0, "0", 31)),
         at(40, 61, "row 7 of the terrain layer has 31 codes, expected 30")},
        {"code out of range", with_line(minimal, 3, row(3, "256")),
         at(3, 5, "code '256' out of range, expected 0 to 255")},
        {"long code out of range", with_line(minimal, 34, row(30, "00000000000000000001000")),
         at(34, 59, "code '00000000000000000001000' out of range, expected 0 to 255")},
        {"not a code", with_line(minimal, 63, row(2, "x1")),
         at(63, 3, "expected a code 0 to 255, found 'x1'")},
        {"negative code", with_line(minimal, 4, row(2, "-1")),
         at(4, 3, "expected a code 0 to 255, found '-1'")},
        {"missing terrain layer", minimal.substr(0, minimal.find("terrain")),
         at(33, 1, "expected 'unused' or 'terrain', found the end of the file")},
        {"missing terrain layer, no final line end", minimal.substr(0, minimal.find("terrain") - 1),
         at(32, 60, "expected 'unused' or 'terrain', found the end of the file")},
        {"something else where the terrain is due", with_line(minimal, 33, "elements"),
         at(33, 1, "expected 'unused' or 'terrain', found 'elements'")},
        {"20 element rows", header + "elements\n" + zero_rows(20) + "terrain\n",
         at(23, 1, "expected row 21 of the element layer, found 'terrain'")},
        {"terrain rows end early", minimal.substr(0, minimal.size() - 5 * 60),
         at(59, 1, "expected row 26 of the terrain layer, found the end of the file")},
        {"unused without a code", with_line(minimal, 33, "unused\nterrain"),
         at(33, 7,
            "expected the code of the byte at offset 900 after 'unused', found the end of the "
            "line")},
        {"unused out of range", with_line(minimal, 33, "unused 300\nterrain"),
         at(33, 8, "code '300' out of range, expected 0 to 255")},
        {"unused but no terrain", with_line(minimal, 33, "unused 0\nelements"),
         at(34, 1, "expected 'terrain', found 'elements'")},
        {"something after the terrain", minimal + "# fine\nfoo\n",
         at(65, 1, "expected 'tail' or the end of the file, found 'foo'")},
        {"bad tail code", minimal + "tail\n1 2 256\n",
         at(65, 5, "code '256' out of range, expected 0 to 255")},
        {"size without a value", with_line(minimal, 1, header + "size"),
         at(2, 5, "expected the file's length in bytes after 'size', found the end of the line")},
        {"size not a number", with_line(minimal, 1, header + "size 1e3"),
         at(2, 6, "expected the file's length in bytes, found '1e3'")},
        // A track text holds a file of at most 1 MiB (docs/formats.md).
        {"size too large", with_line(minimal, 1, header + "size 2147483648"),
         at(2, 6, "size '2147483648' too large, at most 1048576")},
        {"size one above the limit", with_line(minimal, 1, header + "size 1048577"),
         at(2, 6, "size '1048577' too large, at most 1048576")},
        {"size without its layer", header + "size 1801\nterrain\n",
         at(3, 1, "expected 'elements', found 'terrain'")},
        {"size larger than the text", with_line(minimal, 1, header + "size 1803") + "tail\n7\n",
         at(2, 6, "size 1803, but the text holds 1802 bytes (1801 and a tail of 1)")},
        {"tail with size 1801", with_line(minimal, 1, header + "size 1801") + "tail\n",
         at(65, 1, "a tail needs a size above 1801, found size 1801")},
        {"tail longer than the size", with_line(minimal, 1, header + "size 1802") + "tail\n7 8\n",
         at(66, 3, "more tail codes than size 1802 allows")},
        // Size 900: the element layer (offsets 0..899) is all there, the
        // first terrain code (offset 901) is past the end and must be 255.
        {"code past the end of a short file", with_line(minimal, 1, header + "size 900"),
         at(35, 1,
            "code 0 at offset 901 lies past the end of the 900-byte file, where every code reads "
            "as 255")},
        {"unused byte past the end",
         with_line(minimal, 33, "unused 0\nterrain").insert(18, "size 900\n"),
         at(34, 8,
            "code 0 at offset 900 lies past the end of the 900-byte file, where every code reads "
            "as 255")},
    };
}

TEST(TrackText, EveryFaultIsReportedWithLineAndColumn) {
    for (const bad_text& k : bad_texts()) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(failure_of(k.text), k.message);
    }
}

TEST(TrackText, ATailEndsAtTheLargestTrackFile) {
    // 1801 bytes and a tail of 1046775 codes make 1 MiB (1048576 bytes): the
    // most a track text holds. One code more is refused where it stands:
    // line 65 (the first behind "tail"), column 2 * 1046775 + 1.
    const std::size_t tail = 1048576 - 1801;
    std::string codes;
    codes.reserve(2 * tail + 4);
    for (std::size_t i = 0; i < tail; ++i) {
        codes += "7 ";
    }
    const std::string text = minimal + "tail\n" + codes;
    const std::string bytes = text_to_track(text + "\n", "t.txt");
    EXPECT_EQ(bytes.size(), 1048576u);
    EXPECT_EQ(bytes.back(), 7);
    EXPECT_EQ(failure_of(text + "8\n"),
              at(65, 2 * 1046775 + 1,
                 "more tail codes than a track file of at most 1048576 bytes holds"));
}

TEST(TrackText, ShortFileWithATailIsRefused) {
    std::string text = "trk2scene-track 1\nsize 0\nelements\n";
    std::string full_row = "255";
    for (int c = 2; c <= 30; ++c) {
        full_row += " 255";
    }
    for (int r = 0; r < 30; ++r) {
        text += full_row + "\n";
    }
    text += "unused 255\nterrain\n";
    for (int r = 0; r < 30; ++r) {
        text += full_row + "\n";
    }
    EXPECT_EQ(text_to_track(text, "t.txt"), "");
    // Lines: 1 header, 2 size, 3 elements, 4..33, 34 unused, 35 terrain,
    // 36..65, 66 tail.
    EXPECT_EQ(failure_of(text + "tail\n"),
              at(66, 1, "a tail needs a size above 1801, found size 0"));
}

TEST(TrackText, EveryFileSurvivesARoundTrip) {
    for (const char* name : {"circuit", "full-grid", "start-0", "start-90", "start-180",
                             "start-270", "terrain-only"}) {
        SCOPED_TRACE(name);
        const std::string bytes =
            testsupport::read_file(testsupport::source_dir() + "/samples/" + name + ".trk");
        EXPECT_EQ(text_to_track(track_to_text(bytes), name), bytes);
    }
    std::mt19937 random(14);
    for (int i = 0; i < 1000; ++i) {
        const std::size_t size = random() % 3001;
        std::string bytes(size, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random() & 0xff);
        }
        const std::string text = track_to_text(bytes);
        ASSERT_EQ(text_to_track(text, "random"), bytes) << "file " << i << ", " << size << " bytes";
    }
}

// The report: a list with codes 4 (model 8, the start model, a quarter turn)
// and 80 (a straight, then model 8 with three quarter turns as its second
// entry), and nothing for code 60.
// ---- A text changed with its track ----------------------------------------------------

// `bytes` with the byte at `offset` set to `code`.
std::string with_byte(std::string bytes, std::size_t offset, unsigned char code) {
    bytes[offset] = static_cast<char>(code);
    return bytes;
}

// The message text_with_changes fails with, or "" when it does not fail.
std::string change_failure(const std::string& text, const std::string& before,
                           const std::string& after) {
    try {
        text_with_changes(text, "t.txt", before, after);
    } catch (const platform::failure& f) {
        return f.message;
    }
    return "";
}

TEST(TextChanges, TheWritersTextStaysAsTheWriterWritesIt) {
    // Offsets from docs/formats.md: element (1, 1) at 870, (30, 30) at 29,
    // terrain (1, 1) at 901, (30, 30) at 1800; the unused byte at 900. Codes
    // of one digit become three and back, at the start of a row and inside.
    const std::string zeros(1801, '\0');
    const std::string many = with_byte(
        with_byte(with_byte(with_byte(with_byte(zeros, 870, 255), 29, 36), 901, 200), 1800, 7), 900,
        255);
    for (const auto& [before, after] : {std::pair{zeros, many}, std::pair{many, zeros}}) {
        EXPECT_EQ(text_with_changes(track_to_text(before), "t.txt", before, after),
                  track_to_text(after));
    }
}

TEST(TextChanges, TheReadersLayoutAndCommentsStay) {
    // CR LF, a comment on a row, leading zeros, a tab and single blanks.
    std::string text = "trk2scene-track 1\r\n# my track\r\nelements\r\n" + zero_rows(30) +
                       "terrain\r\n" + zero_rows(30);
    text = with_line(text, 4, "007 " + row(0).substr(2) + " # the north row\r");
    text = with_line(text, 5, "0\t" + row(0).substr(2) + "\r");
    const std::string before = text_to_track(text, "t.txt");
    ASSERT_EQ(before[870], 7);
    // Element (1, 1), byte 870, becomes 4 in the width of "007"; (2, 2), byte
    // 30 x 28 + 1 = 841, becomes 255 behind the tab, which stays; (3, 2),
    // byte 842, becomes 12 behind a single blank, which stays: the row grows.
    const std::string after = with_byte(with_byte(with_byte(before, 870, 4), 841, 255), 842, 12);
    std::string expected = with_line(text, 4, "  4 " + row(0).substr(2) + " # the north row\r");
    expected = with_line(expected, 5, "0\t255 12" + row(0).substr(5) + "\r");
    const std::string changed = text_with_changes(text, "t.txt", before, after);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(text_to_track(changed, "t.txt"), after);
}

TEST(TextChanges, LinesPutInWhereTheTextHasNone) {
    const std::string zeros(1801, '\0');
    // No `unused` line: one before `terrain` (line 33), ending as the header.
    std::string expected = with_line(minimal, 33, "unused 7\nterrain");
    EXPECT_EQ(text_with_changes(minimal, "t.txt", zeros, with_byte(zeros, 900, 7)), expected);
    const std::string crlf = with_line(minimal, 1, "trk2scene-track 1\r");
    expected = with_line(crlf, 33, "unused 7\r\nterrain");
    EXPECT_EQ(text_with_changes(crlf, "t.txt", zeros, with_byte(zeros, 900, 7)), expected);
    // No `size` line, and a file one byte shorter: `size 1800` after the
    // header, and the last terrain code, byte 1800, now past the end: 255.
    expected = with_line(with_line(minimal, 63, row(30, "255")), 1, "trk2scene-track 1\nsize 1800");
    const std::string changed = text_with_changes(minimal, "t.txt", zeros, zeros.substr(0, 1800));
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(text_to_track(changed, "t.txt"), zeros.substr(0, 1800));
}

TEST(TextChanges, AShortFileGrowsToTheChangedCell) {
    // 900 bytes: the terrain reads 255. Terrain (3, 1), byte 903, becomes 1,
    // and the file grows to 904 bytes, 900 to 902 holding 255.
    const std::string before(900, '\0');
    const std::string after = before + "\xff\xff\xff\x01";
    const std::string text = track_to_text(before);
    std::string expected = text;
    expected.replace(expected.find("\nsize 900\n"), 10, "\nsize 904\n");
    // The first row under the terrain's ruler: "  255 255 255 ...".
    const std::size_t row1 = expected.find('\n', expected.find("\nterrain\n") + 9) + 1;
    ASSERT_EQ(expected.substr(row1, 14), "  255 255 255 ");
    expected.replace(row1, 14, "  255 255   1 ");
    const std::string changed = text_with_changes(text, "t.txt", before, after);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(text_to_track(changed, "t.txt"), after);
}

TEST(TextChanges, AShortFileWithoutUnusedGrowsPastIt) {
    // 900 bytes and no `unused` line: line 1 the header, 2 the size, 3
    // "elements", 4..33 the element rows, 34 "terrain", 35..64 the terrain
    // rows, every code 255 (past the end).
    std::string all255;
    for (int c = 1; c <= 30; ++c) {
        all255 += c > 1 ? " 255" : "255";
    }
    std::string text = "trk2scene-track 1\nsize 900\nelements\n" + zero_rows() + "terrain\n";
    for (int r = 1; r <= 30; ++r) {
        text += all255 + "\n";
    }
    const std::string before(900, '\0');
    ASSERT_EQ(text_to_track(text, "t.txt"), before);
    // Terrain (3, 1), byte 903, becomes 1, right-aligned where 255 stood:
    // the file grows to 904 bytes, 900 to 902 holding 255, which the text
    // must now say of byte 900 (without the line it would read 0).
    const std::string after = before + "\xff\xff\xff\x01";
    std::string expected = with_line(text, 2, "size 904");
    expected = with_line(expected, 35, "255 255   1" + all255.substr(11));
    expected = with_line(expected, 34, "unused 255\nterrain");
    const std::string changed = text_with_changes(text, "t.txt", before, after);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(text_to_track(changed, "t.txt"), after);
}

TEST(TextChanges, AnEditNotAppliedKeepsItsOwnCodes) {
    // The reader's code 9 at element (5, 5) is not the track's; the track's
    // change, terrain (1, 1) to 6, joins it.
    const std::string zeros(1801, '\0');
    const std::string edited = with_line(minimal, 2 + 5, row(5, "9"));
    EXPECT_EQ(text_with_changes(edited, "t.txt", zeros, with_byte(zeros, 901, 6)),
              with_line(edited, 34, row(1, "6")));
}

TEST(TextChanges, WhatCannotBeWrittenIsRefused) {
    const std::string zeros(1801, '\0');
    const std::string tail = "The track changed in its tail (from offset 1801 on), which 't.txt' "
                             "is not changed for\r\n";
    EXPECT_EQ(change_failure(minimal, zeros + "\x01", zeros + "\x02"), tail);
    EXPECT_EQ(change_failure(minimal, zeros, zeros + "\x02"), tail);
    EXPECT_EQ(change_failure("trk2scene-track 2\n", zeros, zeros),
              "File 't.txt', line 1, column 17: unknown version '2', expected 1\r\n");
    // A text that says the file has 900 bytes, given a change of terrain
    // (19, 11), byte 1219, to 6: its code 255 on line 55 (trk2txt's rows of
    // the terrain start on line 45), column 3 + 4 x 18 + 2 = 77, becomes 6.
    EXPECT_EQ(
        change_failure(track_to_text(std::string(900, '\0')), zeros, with_byte(zeros, 1219, 6)),
        "File 't.txt', line 55, column 77: code 6 at offset 1219 lies past the end of the "
        "900-byte file, where every code reads as 255\r\n");
}

TEST(ElementReport, UndefinedCodesAndStartElementsInTheConvertersOrder) {
    track::element_table table;
    table.entry[4][0] = {8, 0, 0, 1};
    table.entry[80][0] = {10, 0, 0, 0};
    table.entry[80][1] = {8, 0, 1, 3};
    table.entry[61][1] = {0, 1, 1, 2}; // named, but places nothing
    track::track_map map;
    map.element[15][14] = 60;
    map.element[3][2] = 60;
    map.element[30][30] = 61;
    map.element[20][3] = 80;
    map.element[5][10] = 4;
    map.element[6][10] = 4;
    map.terrain[6][10] = 7; // code 4 on a slope rising north becomes model 89
    map.element[7][10] = 4;
    map.terrain[7][10] = 8; // but not on one rising west
    EXPECT_EQ(tracktext::element_report(map, table),
              "Element code 60 is not in the element list; cells (column,row): (3,2) (15,14)\r\n"
              "Element code 61 is not in the element list; cells (column,row): (30,30)\r\n"
              "Start element at cell (20,3): code 80, quarter turns 3\r\n"
              "Start element at cell (5,10): code 4, quarter turns 1\r\n"
              "Start element at cell (7,10): code 4, quarter turns 1\r\n");
}

TEST(ElementReport, TheLowestAndHighestCodesAreReportedToo) {
    // Codes 1 and 255 that place nothing; code 0 is the empty cell.
    track::track_map map;
    map.element[1][1] = 1;
    map.element[2][1] = 255;
    map.element[3][1] = 0;
    EXPECT_EQ(tracktext::element_report(map, track::element_table{}),
              "Element code 1 is not in the element list; cells (column,row): (1,1)\r\n"
              "Element code 255 is not in the element list; cells (column,row): (2,1)\r\n"
              "No start element\r\n");
}

TEST(ElementReport, EmptyTrackHasNoStartElement) {
    // Code 0 everywhere is the empty track, not 900 undefined cells.
    EXPECT_EQ(tracktext::element_report(track::track_map{}, track::element_table{}),
              "No start element\r\n");
}

} // namespace
