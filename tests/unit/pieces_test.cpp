// The element descriptions (pieces/descriptions.h) and the partners found
// from them (pieces/partners.h): every fault of the format with its message,
// what a line says, our src/elements.txt against src/zuxlist and
// docs/elements.md, and the partners of our set worked out from the sides
// each piece joins.
#include "pieces/descriptions.h"
#include "pieces/partners.h"
#include "platform/failure.h"
#include "support/testsupport.h"
#include "track/element_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pieces::change;
using pieces::height;
using pieces::side;

// Returns the message of the platform::failure that reading `text` throws, or an empty string when
// the text reads without fault. Any other exception is not caught here, so it fails the test that
// calls this. "d.txt" is only the file name that the messages quote.
std::string fault_of(const std::string& text) {
    try {
        pieces::read_descriptions(text, "d.txt");
    } catch (const platform::failure& f) {
        return std::string(f.message.view());
    }
    return "";
}

TEST(Descriptions, EveryFaultIsNamedWithItsLine) {
    struct fault_case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string good = "4 straight joins n s : straight\n";
    // The messages quote the value as read, so "0001234567890" shows as 1234567890. A family of 33
    // letters is quoted with only its first 32. A missing colon shows up as the next word being
    // taken for a side.
    const std::vector<fault_case> cases = {
        {"a word for the code", "x straight joins n s : a\n",
         "File 'd.txt', line 1: code expected, found 'x'\r\n"},
        {"a signed code", "\n+4 straight joins n s : a\n",
         "File 'd.txt', line 2: code expected, found '+4'\r\n"},
        {"code 256", "256 straight joins n s : a\n",
         "File 'd.txt', line 1: element code 256 out of range\r\n"},
        {"a code of many digits", "0001234567890 straight : a\n",
         "File 'd.txt', line 1: element code 1234567890 out of range\r\n"},
        {"a code twice (leading zeros alike)", good + "# again\r\n004 curve joins s e : b\r\n",
         "File 'd.txt', line 3: element code 4 described twice\r\n"},
        {"no family", "4 : a\n", "File 'd.txt', line 1: family expected\r\n"},
        {"a family with capitals", "4 Straight joins n s : a\n",
         "File 'd.txt', line 1: family 'Straight' is not letters a to z and dashes, at most "
         "32\r\n"},
        {"a family of 33 letters", "4 " + std::string(33, 'f') + " joins n : a\n",
         "File 'd.txt', line 1: family '" + std::string(32, 'f') +
             "' is not letters a to z and dashes, at most 32\r\n"},
        {"no joins", "4 straight n s : a\n", "File 'd.txt', line 1: 'joins' expected\r\n"},
        {"a side spelt out", "4 straight joins north : a\n",
         "File 'd.txt', line 1: side 'north' not recognized\r\n"},
        {"a height unknown", "24 bridge joins n:high s:deck : a\n",
         "File 'd.txt', line 1: height 'high' not recognized\r\n"},
        {"a side twice", "24 bridge joins n:deck s n:ground : a\n",
         "File 'd.txt', line 1: side 'n' joined twice\r\n"},
        {"faces with no side", "70 start joins n s faces : a\n",
         "File 'd.txt', line 1: side expected after 'faces'\r\n"},
        {"rises towards a word", "95 ramp joins s n:deck rises up : a\n",
         "File 'd.txt', line 1: side expected after 'rises'\r\n"},
        {"faces twice", "70 start joins n s faces n faces s : a\n",
         "File 'd.txt', line 1: 'faces' given twice\r\n"},
        {"no colon", "4 straight joins n s straight\n",
         "File 'd.txt', line 1: side 'straight' not recognized\r\n"},
        {"a word after the directions", "70 start joins n s faces n quickly : a\n",
         "File 'd.txt', line 1: ':' and a name expected\r\n"},
        {"nothing after joins", "4 straight joins n s\n",
         "File 'd.txt', line 1: ':' and a name expected\r\n"},
        {"a colon and no name", "4 straight joins n s :  \t\n",
         "File 'd.txt', line 1: name expected\r\n"},
        {"a name of 81 bytes", "4 straight joins n s : " + std::string(81, 'x') + "\n",
         "File 'd.txt', line 1: name longer than 80 bytes\r\n"},
        {"a tab inside the name", "4 straight joins n s : a\tb\n",
         "File 'd.txt', line 1: control character in the name\r\n"},
        {"a lone CR inside the name", "4 straight joins n s : a\rb\n",
         "File 'd.txt', line 1: control character in the name\r\n"},
        {"a DEL in the name", "4 straight joins n s : a\x7f\n",
         "File 'd.txt', line 1: control character in the name\r\n"},
    };
    // SCOPED_TRACE puts the case name on any failure, because the messages alone repeat ("control
    // character in the name" appears three times).
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fault_of(c.text), c.message);
    }
}

// Blank and tab-only lines and '#' lines are skipped, CR LF ends a line as well as LF, words may
// be split by several blanks or a tab, and the name loses its surrounding blanks.
TEST(Descriptions, ALineSaysFamilyJoinsDirectionAndName) {
    const pieces::descriptions all = pieces::read_descriptions(
        "# a comment\r\n"
        "   \t\r\n"
        "  95\tramp joins s n:deck  rises n :  ramp rising to the north \r\n"
        "70 start joins n:ground s faces w : start: west\n"
        "0 nothing joins : an empty cell",
        "d.txt");
    // ASSERT rather than EXPECT, so the optional is never dereferenced when empty.
    ASSERT_TRUE(all.by_code[95]);
    const pieces::description& ramp = *all.by_code[95];
    EXPECT_EQ(ramp.family, "ramp");
    // joins is indexed by side. A bare side ("s") joins at ground height, "n:deck" at deck height,
    // and sides not listed stay empty.
    EXPECT_EQ(ramp.joins[static_cast<std::size_t>(side::south)], height::ground);
    EXPECT_EQ(ramp.joins[static_cast<std::size_t>(side::north)], height::deck);
    EXPECT_FALSE(ramp.joins[static_cast<std::size_t>(side::east)]);
    EXPECT_FALSE(ramp.joins[static_cast<std::size_t>(side::west)]);
    EXPECT_EQ(ramp.rises, side::north);
    // faces stays empty when the line does not give it, even though rises is given.
    EXPECT_FALSE(ramp.faces);
    EXPECT_EQ(ramp.name, "ramp rising to the north");
    // A ':' inside the name is the name's; the first after a blank ends the
    // words.
    ASSERT_TRUE(all.by_code[70]);
    // Only the first ':' that follows a blank ends the words; the later one in "start: west" stays
    // in the name.
    EXPECT_EQ(all.by_code[70]->name, "start: west");
    EXPECT_EQ(all.by_code[70]->faces, side::west);
    // A piece may join no side (the last line has no line end).
    ASSERT_TRUE(all.by_code[0]);
    // A piece joining no side has all four entries of joins empty.
    EXPECT_EQ(all.by_code[0]->joins, (std::array<std::optional<height>, 4>{}));
    // Counting the described codes shows that the comment and blank lines described nothing:
    // exactly the three codes 95, 70 and 0.
    int described = 0;
    for (const auto& d : all.by_code) {
        described += d ? 1 : 0;
    }
    EXPECT_EQ(described, 3);
}

// The file is all '#', so it would read as nothing but comments. Its refusal can only come from
// its size, one byte over the limit. The expected message also fixes that limit at 1048576 bytes.
TEST(Descriptions, AFileBeyondItsLimitIsRefusedUnread) {
    testsupport::scratch_dir dir;
    const std::string path = dir / "big.txt";
    testsupport::write_file(path, std::string(pieces::max_description_bytes + 1, '#'));
    try {
        pieces::load_descriptions(path.c_str());
        ADD_FAILURE() << "read";
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message.view(), "File '" + path +
                                        "' is larger than 1048576 bytes, the limit for element "
                                        "descriptions\r\n");
    }
}

// A function-local static, so the file is read once and shared by all the tests below. If reading
// it fails, the failure is thrown in whichever test calls this first.
const pieces::descriptions& ours() {
    static const pieces::descriptions all =
        pieces::load_descriptions((testsupport::source_dir() + "/src/elements.txt").c_str());
    return all;
}

// A code counts as placed when either of its two entries in the element table has a nonzero model.
// Descriptions must exist for exactly those codes among 0 to 255.
TEST(OurDescriptions, DescribeEveryCodeOfOurElementListAndNoOther) {
    track::element_table table;
    track::load_element_list(table, (testsupport::source_dir() + "/src/zuxlist").c_str());
    for (int code = 0; code < 256; ++code) {
        const bool places = table.entry[code][0].model != 0 || table.entry[code][1].model != 0;
        EXPECT_EQ(ours().by_code[static_cast<std::size_t>(code)].has_value(), places)
            << "code " << code;
    }
}

TEST(OurDescriptions, NamesStartWithTheirFamily) {
    // The page shows a piece's family on its palette button and its name to
    // screen readers, which must hold the words shown.
    for (const auto& d : ours().by_code) {
        if (d) {
            // The family's dashes are turned into blanks, and rfind(family, 0) == 0 checks that
            // the name starts with that text. So a family "a-b" needs a name starting "a b".
            std::string family = d->family;
            std::replace(family.begin(), family.end(), '-', ' ');
            EXPECT_EQ(d->name.rfind(family, 0), 0u) << d->name;
        }
    }
}

TEST(OurDescriptions, AreTheNamesOfTheCommentary) {
    // docs/elements.md's table of element codes: | code | name | entries |.
    std::istringstream doc(testsupport::read_file(testsupport::source_dir() + "/docs/elements.md"));
    // A row matches the pattern "| digits | name | ... |". The name group stops at the next '|'
    // and keeps the blank before it, so it is compared as written.
    const std::regex row(R"(^\| (\d+) \| ([^|]+) \| .*\|$)");
    bool in_section = false;
    int rows = 0;
    for (std::string line; std::getline(doc, line);) {
        // Any "## " heading switches the section: only rows below "## Element codes" and above the
        // next heading are checked.
        if (line.rfind("## ", 0) == 0) {
            in_section = line == "## Element codes";
        }
        std::smatch m;
        if (!in_section || !std::regex_match(line, m, row)) {
            continue;
        }
        const int code = std::stoi(m[1]);
        // `code <= 255` is tested first, so a larger code in the document never indexes past
        // by_code.
        ASSERT_TRUE(code <= 255 && ours().by_code[static_cast<std::size_t>(code)])
            << "code " << code << " is not described";
        ++rows;
        EXPECT_EQ(m[2].str(), ours().by_code[static_cast<std::size_t>(code)]->name)
            << "code " << code;
    }
    // Exactly 25 rows, so a row dropped from the table, or one the pattern no longer matches, is
    // noticed.
    EXPECT_EQ(rows, 25);
}

TEST(Partners, OfOurSetFromTheSidesTheyJoin) {
    struct partner_case {
        int code;
        change how;
        std::optional<int> partner;
    };
    // Counter-clockwise: n -> w -> s -> e -> n. The curve 36 joins s and e:
    // turned, e and n, code 37; clockwise, w and s, code 39. The start 70
    // faces north: turned, west (71); mirrored north-south, south (72). The
    // ramp 95 joins s on the ground and n at the deck and rises to the
    // north: turned, e on the ground, w at the deck, rising west (96). The
    // junction 56 (n, s and a branch e) mirrored east-west branches west
    // (58). The crossing is its own partner.
    const std::vector<partner_case> cases = {
        {36, change::turn_counter_clockwise, 37},
        {37, change::turn_counter_clockwise, 38},
        {39, change::turn_counter_clockwise, 36},
        {36, change::turn_clockwise, 39},
        {36, change::mirror_east_west, 39},
        {36, change::mirror_north_south, 37},
        {4, change::turn_counter_clockwise, 5},
        {5, change::turn_clockwise, 4},
        {4, change::mirror_east_west, 4},
        {14, change::turn_counter_clockwise, 15},
        {24, change::turn_clockwise, 25},
        {56, change::turn_counter_clockwise, 57},
        {56, change::mirror_east_west, 58},
        {59, change::mirror_north_south, 57},
        {60, change::turn_counter_clockwise, 60},
        {70, change::turn_counter_clockwise, 71},
        {70, change::turn_clockwise, 73},
        {70, change::mirror_north_south, 72},
        {71, change::mirror_east_west, 73},
        {71, change::mirror_north_south, 71},
        {80, change::turn_counter_clockwise, 81},
        {95, change::turn_counter_clockwise, 96},
        {95, change::turn_clockwise, 98},
        {95, change::mirror_north_south, 97},
        {96, change::mirror_north_south, 96},
        {0, change::turn_counter_clockwise, std::nullopt},
        {255, change::mirror_east_west, std::nullopt},
        {-1, change::turn_clockwise, std::nullopt},
        {256, change::turn_clockwise, std::nullopt},
    };
    // The change is shown by its integer value, since it has no printed name here.
    for (const partner_case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", change " +
                     std::to_string(static_cast<int>(c.how)));
        EXPECT_EQ(pieces::partner(ours(), c.code, c.how), c.partner);
    }
}

// Turning 4 clockwise gives the sides e and w, which both 5 and 9 join; the lower code, 5, is the
// partner. Turning 9 gives n and s, which is 4. Curve 36 turned would join e and n, but only 37 of
// the family "road" does. Ramp 95 turned would need e on the ground and w at the deck, the reverse
// of what 96 joins.
TEST(Partners, NoneWhereTheFamilyHasNoSuchPiece) {
    // One curve alone has no turned partner; a straight of another family
    // joining the same sides is no partner; a ramp whose deck side differs
    // is none; where two codes are the same piece, the lower.
    const pieces::descriptions all =
        pieces::read_descriptions("36 curve joins s e : c\n"
                                  "37 road joins e n : r\n"
                                  "5 straight joins e w : lower\n"
                                  "9 straight joins e w : higher\n"
                                  "4 straight joins n s : ns\n"
                                  "95 ramp joins s n:deck rises n : ramp\n"
                                  "96 ramp joins e:deck w rises w : not the turn\n",
                                  "d.txt");
    EXPECT_EQ(pieces::partner(all, 36, change::turn_counter_clockwise), std::nullopt);
    EXPECT_EQ(pieces::partner(all, 4, change::turn_clockwise), 5);
    EXPECT_EQ(pieces::partner(all, 9, change::turn_clockwise), 4);
    EXPECT_EQ(pieces::partner(all, 95, change::turn_counter_clockwise), std::nullopt);
}

// For every described code, four counter-clockwise turns must lead back to it. The loop stops as
// soon as a turn has no partner, leaving nullopt, which fails the check that follows. Each mirror
// must have a partner, and mirroring that partner must give the code back.
TEST(Partners, FourQuarterTurnsComeBackAndMirrorsUndoThemselves) {
    for (int code = 0; code < 256; ++code) {
        if (!ours().by_code[static_cast<std::size_t>(code)]) {
            continue;
        }
        SCOPED_TRACE("code " + std::to_string(code));
        std::optional<int> turned = code;
        for (int i = 0; i < 4 && turned; ++i) {
            turned = pieces::partner(ours(), *turned, change::turn_counter_clockwise);
        }
        EXPECT_EQ(turned, code);
        for (change mirror : {change::mirror_east_west, change::mirror_north_south}) {
            const std::optional<int> once = pieces::partner(ours(), code, mirror);
            // ASSERT, because the next line dereferences `once`.
            ASSERT_TRUE(once);
            EXPECT_EQ(pieces::partner(ours(), *once, mirror), code);
        }
    }
}

} // namespace
