// Unit tests of the scene-file reader, the model library parser and the
// geometry of the library's solids.
//
// The scene texts are written by hand in the layout the converter writes: six
// lighting lines, the model library, the count line "objects N" and N object
// lines "model z x y 0 0 angle kind 0". Every expected figure is worked out by
// hand in the comments next to it.
#include "platform/failure.h"
#include "scenefile/model_library.h"
#include "scenefile/plain_object_line.h"
#include "scenefile/scene_file.h"
#include "scenefile/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <cstdint>
#include <cstdio>

#include <charconv>
#include <cmath>

#include <bit>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace scenefile;

constexpr double pi = std::numbers::pi;

// The same text with every LF written as CR LF.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// The message of the failure `f` throws, or "" when it does not fail.
template <typename F> std::string failure_of(F f) {
    try {
        f();
    } catch (const platform::failure& e) {
        return e.message;
    }
    return "";
}

// ---- Reading a scene file ---------------------------------------------------

// Six lighting lines and a three-line model library: the count line is line 10.
const std::string header_lf = "ambient 0.5\nheadlight 0.3\ndirectional 0.5\n"
                              "lightdir -1.0 0.4 0.6\nbackground 140 180 210\n"
                              "clfactors 1.0 1.0 1.0\n";
const std::string library_lf = "models 1\nmodel 10 straight\nend\n";

const std::string lead_line = "118 -2.050 -1.500 52.000 0 0 0.000 1 0";
const std::string straight_line = "10 -2.000 -1.500 -108.000 0 0 3.142 1 0";
const std::string roof_line = "133 9.250 334.500 -76.000 0 0 1.571 3 0";

const scene_object lead{118, -2.05, -1.5, 52.0, 0.0, 1, 11};
const scene_object straight{10, -2.0, -1.5, -108.0, 3.142, 1, 12};
const scene_object roof{133, 9.25, 334.5, -76.0, 1.571, 3, 13};

struct reading {
    scene s;
    std::string message;
};

reading read(const std::string& text) {
    reading r;
    r.message = failure_of([&] { r.s = read_scene(text, "t.scene"); });
    return r;
}

struct good_case {
    const char* name;
    std::string text;
    std::vector<scene_object> expected; // their line numbers included
    std::string library;                // as it stands in the file
};

TEST(SceneReadTest, FindsTheObjectLinesBehindTheCountLine) {
    const std::string body =
        "objects 3\n" + lead_line + "\n" + straight_line + "\n" + roof_line + "\n";
    const std::vector<good_case> cases = {
        {"LF line ends", header_lf + library_lf + body, {lead, straight, roof}, library_lf},
        {"CR LF line ends",
         crlf(header_lf + library_lf + body),
         {lead, straight, roof},
         crlf(library_lf)},
        {"LF and CR LF mixed",
         header_lf + library_lf + "objects 2\r\n" + lead_line + "\n" + straight_line + "\r\n",
         {lead, straight},
         library_lf},
        // A library without a final line end: its last line runs into the count
        // line, which is line 9 then.
        {"count line joined to the library's last line",
         crlf(header_lf + "models 1\nmodel 10 straight\nend" + "objects 1\n" + lead_line + "\n"),
         {{118, -2.05, -1.5, 52.0, 0.0, 1, 10}},
         "models 1\r\nmodel 10 straight\r\nend"},
        // Only the last line ending in "objects <digits>" is the count line.
        {"the library mentions objects too",
         header_lf + "# objects 5\nmodels 1\nend\n" + body,
         {lead, straight, roof},
         "# objects 5\nmodels 1\nend\n"},
        {"zero objects", crlf(header_lf + library_lf + "objects 0\n"), {}, crlf(library_lf)},
        {"no library at all",
         header_lf + "objects 1\n" + lead_line + "\n",
         {{118, -2.05, -1.5, 52.0, 0.0, 1, 8}},
         ""},
        {"leading zeros in the count",
         header_lf + library_lf + "objects 001\n" + lead_line + "\n",
         {lead},
         library_lf},
        // The count line is the line that ends so, whatever stands in front.
        {"words in front of the count",
         header_lf + library_lf + "seen: objects objects 1\n" + lead_line + "\n",
         {lead},
         library_lf + "seen: objects "},
        {"a later line ending in objects and digits",
         header_lf + library_lf + "objects 2\n" + lead_line + "\nobjects 1\n" + straight_line +
             "\n",
         {{10, -2.0, -1.5, -108.0, 3.142, 1, 13}},
         library_lf + "objects 2\n" + lead_line + "\n"},
        // Numbers not of the short form, read the general way, and the
        // line behind them the short way again.
        {"numbers in other notations",
         header_lf + library_lf + "objects 2\n118 -2.05e0 -15e-1 5.2E1 0 0 0 1 0\n" +
             straight_line + "\n",
         {lead, straight},
         library_lf},
        {"blanks and tabs around the fields",
         header_lf + library_lf + "objects 2\n \t118\t-2.050  -1.500 52.000 0 0 0.000 1 0 \t\r\n" +
             straight_line + "  \n",
         {lead, straight},
         library_lf},
    };
    for (const good_case& c : cases) {
        SCOPED_TRACE(c.name);
        const reading r = read(c.text);
        EXPECT_EQ(r.message, "");
        EXPECT_EQ(r.s.library, c.library);
        EXPECT_EQ(r.s.library_line, 7);
        ASSERT_EQ(r.s.objects.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const scene_object& got = r.s.objects[i];
            const scene_object& want = c.expected[i];
            EXPECT_EQ(got.model, want.model);
            EXPECT_DOUBLE_EQ(got.z, want.z);
            EXPECT_DOUBLE_EQ(got.x, want.x);
            EXPECT_DOUBLE_EQ(got.y, want.y);
            EXPECT_DOUBLE_EQ(got.angle, want.angle);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.line, want.line);
        }
    }
}

TEST(SceneReadTest, ReadsTheLightingValues) {
    const reading r = read("ambient 0.25\nheadlight 0.3\ndirectional  0.5\n"
                           "lightdir -1.0 0.4 6e-1\nbackground 140\t180 210\n"
                           "clfactors 1.0 0.5 2\nobjects 0\n");
    ASSERT_EQ(r.message, "");
    const lighting& l = r.s.light;
    EXPECT_EQ(l.ambient, 0.25);
    EXPECT_EQ(l.headlight, 0.3);
    EXPECT_EQ(l.directional, 0.5);
    EXPECT_EQ(l.lightdir[0], -1.0);
    EXPECT_EQ(l.lightdir[1], 0.4);
    EXPECT_EQ(l.lightdir[2], 0.6);
    EXPECT_EQ(l.background[0], 140);
    EXPECT_EQ(l.background[1], 180);
    EXPECT_EQ(l.background[2], 210);
    EXPECT_EQ(l.clfactors[0], 1.0);
    EXPECT_EQ(l.clfactors[1], 0.5);
    EXPECT_EQ(l.clfactors[2], 2);
}

struct bad_case {
    const char* name;
    std::string text;
    std::string message;
};

TEST(SceneReadTest, RefusesWhatIsNotASceneFile) {
    const std::string front = header_lf + library_lf; // the count line is line 10
    const std::string bad_line = "File 't.scene', line 11: object line 'model z x y 0 0 angle kind "
                                 "0' expected, found '";
    const std::string no_count = "File 't.scene': count line 'objects N' expected, followed by N "
                                 "object lines\r\n";
    const std::vector<bad_case> cases = {
        {"fewer object lines than counted",
         front + "objects 3\n" + lead_line + "\n" + straight_line + "\n",
         "File 't.scene', line 10: 'objects 3' must be followed by as many object lines, found "
         "2\r\n"},
        {"more object lines than counted",
         crlf(front + "objects 1\n" + lead_line + "\n" + straight_line + "\n"),
         "File 't.scene', line 10: 'objects 1' must be followed by as many object lines, found "
         "2\r\n"},
        {"objects 0 with an object line", front + "objects 0\n" + lead_line + "\n",
         "File 't.scene', line 10: 'objects 0' must be followed by as many object lines, found "
         "1\r\n"},
        {"a count too large for any file",
         front + "objects 99999999999999999999\n" + lead_line + "\n",
         "File 't.scene', line 10: 'objects 99999999999999999999' must be followed by as many "
         "object lines, found 1\r\n"},
        {"eight fields", front + "objects 1\n10 -2.000 -1.500 52.000 0 0 0.000 1\n",
         bad_line + "10 -2.000 -1.500 52.000 0 0 0.000 1'\r\n"},
        // Seven fields whose last three would pass for the last three of
        // nine behind a number that is not of the short form.
        {"seven fields, one of four decimals", front + "objects 1\n10 0 0 0.1234 5 1 0\n",
         bad_line + "10 0 0 0.1234 5 1 0'\r\n"},
        {"ten fields", front + "objects 1\n10 -2.000 -1.500 52.000 0 0 0.000 1 0 0\n",
         bad_line + "10 -2.000 -1.500 52.000 0 0 0.000 1 0 0'\r\n"},
        {"a word for a coordinate", crlf(front + "objects 1\n10 -2.000 abc 52.000 0 0 0.000 1 0\n"),
         bad_line + "10 -2.000 abc 52.000 0 0 0.000 1 0'\r\n"},
        {"a fraction for the model", front + "objects 1\n10.5 -2.000 -1.500 52.000 0 0 0.000 1 0\n",
         bad_line + "10.5 -2.000 -1.500 52.000 0 0 0.000 1 0'\r\n"},
        {"a fraction for the kind", front + "objects 1\n10 -2.000 -1.500 52.000 0 0 0.000 1.0 0\n",
         bad_line + "10 -2.000 -1.500 52.000 0 0 0.000 1.0 0'\r\n"},
        {"a number with trailing text", front + "objects 1\n10 -2.000 -1.5x 52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 -1.5x 52.000 0 0 0.000 1 0'\r\n"},
        {"not a number", front + "objects 1\n10 -2.000 nan 52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 nan 52.000 0 0 0.000 1 0'\r\n"},
        {"infinity", front + "objects 1\n10 -2.000 -inf 52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 -inf 52.000 0 0 0.000 1 0'\r\n"},
        // Numbers beyond their limits are named with the limit; a malformed
        // field on the same line goes first.
        {"a number too large for a scene",
         front + "objects 1\n10 -2.000 2e10 52.000 0 0 0.000 1 0\n",
         "File 't.scene', line 11: number '2e10' out of range, numbers are at most 10^10 in "
         "size\r\n"},
        {"an angle just beyond the limit",
         front + "objects 1\n10 -2.000 -1.500 52.000 0 0 -10000000000.001 1 0\n",
         "File 't.scene', line 11: number '-10000000000.001' out of range, numbers are at most "
         "10^10 in size\r\n"},
        {"a model number beyond int",
         front + "objects 1\n2147483648 -2.000 -1.500 52.000 0 0 0.000 1 0\n",
         "File 't.scene', line 11: whole number '2147483648' out of range, whole numbers are "
         "-2147483648 to 2147483647\r\n"},
        {"out of range and malformed", front + "objects 1\n10 -2.000 2e10 x 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 2e10 x 0 0 0.000 1 0'\r\n"},
        {"a header value beyond the limit",
         "ambient 0.5\nheadlight 1e11\ndirectional 0.5\nlightdir -1.0 0.4 0.6\n"
         "background 140 180 210\nclfactors 1.0 1.0 1.0\nobjects 0\n",
         "File 't.scene', line 2: number '1e11' out of range, numbers are at most 10^10 in "
         "size\r\n"},
        // The count message counts empty lines as lines and says how many.
        {"one object line and a trailing empty line", front + "objects 1\n" + lead_line + "\n\n",
         "File 't.scene', line 10: 'objects 1' must be followed by as many object lines, found "
         "2 lines, 1 of them empty\r\n"},
        {"blank lines only", crlf(front + "objects 1\n \n\t\n"),
         "File 't.scene', line 10: 'objects 1' must be followed by as many object lines, found "
         "2 lines, 2 of them empty\r\n"},
        // A count quoted like any other text: cut after 80 characters.
        {"a count of ten thousand digits", front + "objects " + std::string(10000, '7') + "\n",
         "File 't.scene', line 10: 'objects " + std::string(80, '7') +
             "...' must be followed by as many object lines, found 0\r\n"},
        // Bytes of 0x80 and above are quoted as '?', as control characters are.
        {"a byte-order mark", "\xef\xbb\xbf" + header_lf + "objects 0\n",
         "File 't.scene', line 1: 'ambient A' expected, found '???ambient 0.5'\r\n"},
        {"a byte 255 in an object line", front + "objects 1\n10 -2.000 \xff 52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 ? 52.000 0 0 0.000 1 0'\r\n"},
        // DEL (127) is a control character too; the printable ASCII ends at '~' (126).
        {"a DEL beside a tilde in an object line",
         front + "objects 1\n10 -2.000 ~\x7f 52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 ~? 52.000 0 0 0.000 1 0'\r\n"},
        // Line ends of a carriage return alone.
        {"carriage returns alone", "ambient 0.5\rheadlight 0.3\robjects 0\r",
         "File 't.scene': lines end in a carriage return alone (CR); LF or CR LF expected\r\n"},
        {"carriage returns alone, none at the end", "ambient 0.5\rheadlight 0.3\robjects 0",
         "File 't.scene': lines end in a carriage return alone (CR); LF or CR LF expected\r\n"},
        {"a last line ended by a carriage return alone", front + "objects 0\r",
         "File 't.scene': lines end in a carriage return alone (CR); LF or CR LF expected\r\n"},
        {"an empty object line", front + "objects 1\n\n", bad_line + "'\r\n"},
        {"a lone carriage return inside an object line",
         front + "objects 1\n10 -2.000 -1.500\r52.000 0 0 0.000 1 0\n",
         bad_line + "10 -2.000 -1.500?52.000 0 0 0.000 1 0'\r\n"},
        {"two carriage returns before the line feed", front + "objects 1\n" + lead_line + "\r\r\n",
         bad_line + lead_line + "?'\r\n"},
        // The count word on a later line that does not end in a count.
        {"an object line of the count word", front + "objects 1\nobjects x\n",
         bad_line + "objects x'\r\n"},
        {"no count line", front + lead_line + "\n", no_count},
        {"objects without a number", front + "objects \n" + lead_line + "\n", no_count},
        {"a negative count", front + "objects -1\n", no_count},
        {"an empty file", "", no_count},
        {"no line end after the last object line", crlf(front + "objects 1\n") + lead_line,
         "File 't.scene': line end expected at the end of the file\r\n"},
        {"no line end after the count line", front + "objects 0",
         "File 't.scene': line end expected at the end of the file\r\n"},
        // The lighting header.
        {"nothing but the count line", "objects 1\n" + lead_line + "\n",
         "File 't.scene', line 1: 'ambient A' expected, found 'objects 1'\r\n"},
        {"a header line missing",
         "ambient 0.5\nheadlight 0.3\ndirectional 0.5\nbackground 140 180 210\n"
         "clfactors 1.0 1.0 1.0\nobjects 0\n",
         "File 't.scene', line 4: 'lightdir X Y Z' expected, found 'background 140 180 210'\r\n"},
        {"a header value missing",
         crlf("ambient 0.5\nheadlight 0.3\ndirectional 0.5\nlightdir -1.0 0.4\n"
              "background 140 180 210\nclfactors 1.0 1.0 1.0\nobjects 0\n"),
         "File 't.scene', line 4: 'lightdir X Y Z' expected, found 'lightdir -1.0 0.4'\r\n"},
        {"a header value that is no number",
         "ambient 0.5\nheadlight 0.3\ndirectional 0.5\nlightdir -1.0 0.4 0.6\n"
         "background 140 180 210\nclfactors 1.0 x 1.0\nobjects 0\n",
         "File 't.scene', line 6: 'clfactors R G B' expected, found 'clfactors 1.0 x 1.0'\r\n"},
        {"the keyword in capitals",
         "AMBIENT 0.5\nheadlight 0.3\ndirectional 0.5\nlightdir -1.0 0.4 0.6\n"
         "background 140 180 210\nclfactors 1.0 1.0 1.0\nobjects 0\n",
         "File 't.scene', line 1: 'ambient A' expected, found 'AMBIENT 0.5'\r\n"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        const reading r = read(c.text);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(SceneReadTest, NamesEachLightingLineThatIsMissing) {
    // Each of the six lines in turn replaced by a comment.
    const std::vector<std::string> lines = {
        "ambient 0.5",           "headlight 0.3",          "directional 0.5",
        "lightdir -1.0 0.4 0.6", "background 140 180 210", "clfactors 1.0 1.0 1.0"};
    const std::vector<std::string> patterns = {"ambient A",        "headlight H",
                                               "directional D",    "lightdir X Y Z",
                                               "background R G B", "clfactors R G B"};
    for (std::size_t broken = 0; broken < lines.size(); ++broken) {
        SCOPED_TRACE(patterns[broken]);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += (i == broken ? "# " + lines[i] : lines[i]) + "\r\n";
        }
        const reading r = read(text + "objects 0\r\n");
        EXPECT_EQ(r.message, "File 't.scene', line " + std::to_string(broken + 1) + ": '" +
                                 patterns[broken] + "' expected, found '# " + lines[broken] +
                                 "'\r\n");
    }
}

TEST(SceneReadTest, QuotesALongBadLineCutShort) {
    const std::string line = "10 " + std::string(100, '1');
    const reading r = read(header_lf + "objects 1\n" + line + "\n");
    EXPECT_EQ(r.message, "File 't.scene', line 8: object line 'model z x y 0 0 angle kind 0' "
                         "expected, found '" +
                             line.substr(0, 80) + "...'\r\n");
}

// ---- Parsing the model library ------------------------------------------------

model_library parse(const std::string& text, int first_line = 7) {
    return parse_library(text, "circuit.scene", first_line);
}

const box_shape& box_of(const solid& s) {
    return std::get<box_shape>(s.shape);
}

// Numbers are read to the double nearest to their decimal value, whatever
// their form: the short form of scene files is read directly, every other by
// the C++ library; both must give the same double.
TEST(SceneReadTest, ReadsEveryNumberToTheNearestDouble) {
    std::vector<std::string> fields = {"0",
                                       "-0",
                                       "5",
                                       "-2.000",
                                       "0.1",
                                       "334.500",
                                       "6.283",
                                       "12.566",
                                       "-76.005",
                                       "5.",
                                       ".5",
                                       "-.5",
                                       "1e2",
                                       "5e-1",
                                       "0.0001",
                                       "1.25e-3",
                                       "999999999.999",
                                       "9999999999.999",
                                       "-10000000000",
                                       "1e10",
                                       "0000123456.789",
                                       "0.30000000000000004"};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(random() % 4);
        constexpr std::uint64_t scale[4] = {1, 10, 100, 1000};
        // Up to the largest magnitude a scene number may have, 1e10.
        const std::uint64_t digits = random() % (10000000000ULL * scale[decimals]);
        const char* sign = random() % 2 != 0 ? "-" : "";
        char f[64];
        if (decimals == 0) {
            std::snprintf(f, sizeof f, "%s%llu", sign, static_cast<unsigned long long>(digits));
        } else {
            std::snprintf(f, sizeof f, "%s%llu.%0*llu", sign,
                          static_cast<unsigned long long>(digits / scale[decimals]), decimals,
                          static_cast<unsigned long long>(digits % scale[decimals]));
        }
        fields.emplace_back(f);
    }
    using scenefile::text::number_status;
    for (const std::string& f : fields) {
        double expected = 0;
        const auto r = std::from_chars(f.data(), f.data() + f.size(), expected,
                                       std::chars_format::fixed | std::chars_format::scientific);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == f.data() + f.size()) << f;
        double got = 1;
        ASSERT_EQ(scenefile::text::whole_number(f, got), number_status::ok) << f;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << f;
    }
    double unused = 0;
    for (const char* bad : {"", "-", ".", "1.2.3", "--1", "+1", "1,5", "x", "1e", "5x"}) {
        EXPECT_EQ(scenefile::text::whole_number(bad, unused), number_status::malformed) << bad;
    }
    // Numbers beyond 10^10 in size, or beyond what a double holds.
    for (const std::string& big :
         {std::string("10000000000.001"), std::string("-10000000001"), std::string("1.5e10"),
          std::string("1e400"), std::string(400, '9')}) {
        EXPECT_EQ(scenefile::text::whole_number(big, unused), number_status::out_of_range) << big;
    }
    // One too small for a double is small, not large: the zero of its sign.
    double tiny = 1;
    EXPECT_EQ(scenefile::text::whole_number("-1e-400", tiny), number_status::ok);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tiny), std::bit_cast<std::uint64_t>(-0.0));
}

TEST(SceneReadTest, FindsAndCountsBytesEightAtATime) {
    // Texts of every length up to 40 with the byte sought at none, every or
    // every k-th place, among bytes that differ from it by one bit (10 ^ 0x80,
    // 10 ^ 1, ...) and others, asked from every end: the place rfind finds
    // and the number std::count counts.
    struct sought {
        char byte;
        std::string others;
    };
    const sought cases[] = {
        {'\n', {'\x8a', '\x0b', '\x08', '\x1a', '\x4a', '\r', '\0', 'x'}},
        {'s', {'\xf3', 'r', 'q', 'w', '3', 'S', 'c', '\n'}},
    };
    for (const sought& c : cases) {
        for (std::size_t length = 0; length <= 40; ++length) {
            for (std::size_t every = 0; every <= 9; ++every) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i) {
                    const bool hit = every == 1 || (every > 1 && i % every == every - 1);
                    text += hit ? c.byte : c.others[i % c.others.size()];
                }
                for (std::size_t end = 0; end <= length; ++end) {
                    const std::string_view before = std::string_view(text).substr(0, end);
                    const std::size_t expected =
                        end == 0 ? std::string_view::npos : before.rfind(c.byte);
                    ASSERT_EQ(scenefile::text::last_byte(text, end, c.byte), expected)
                        << c.byte << " " << length << " " << every << " " << end;
                    if (c.byte == '\n') {
                        ASSERT_EQ(scenefile::text::count_line_feeds(before),
                                  static_cast<std::size_t>(
                                      std::count(before.begin(), before.end(), '\n')))
                            << length << " " << every << " " << end;
                    }
                }
            }
        }
    }
}

TEST(SceneReadTest, TakesTheCommonObjectLinesTheShortWay) {
    // Each line with "|next" behind it: a line taken must end where "|next"
    // starts, with the values the general way reads from the same line in a
    // scene; a line not taken is left to the general way.
    struct line_case {
        const char* name;
        std::string line;
        bool taken;
    };
    const line_case cases[] = {
        {"single blanks, LF", lead_line + "\n", true},
        {"single blanks, CR LF", straight_line + "\r\n", true},
        {"blanks and tabs before, between and behind",
         " \t 133\t\t9.250   334.500 \t-76.000  0\t0 1.571 3   0 \t \r\n", true},
        {"a tab alone between each", "10\t-2\t-1.5\t-108\t0\t0\t3.142\t1\t0\n", true},
        {"an exponent", "118 -2.05e0 -1.500 52.000 0 0 0.000 1 0\n", false},
        {"eight fields", "118 -2.050 -1.500 52.000 0 0 0.000 1\n", false},
        {"ten fields", lead_line + " 0\n", false},
        {"a fraction for the model", "118.5 -2.050 -1.500 52.000 0 0 0.000 1 0\n", false},
        {"a carriage return alone", lead_line + "\r|x\n", false},
        {"no line end", lead_line, false},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.line + "|next";
        scene_object got;
        const char* const next =
            read_plain_object_line(text.data(), text.data() + text.size(), got);
        if (!c.taken) {
            EXPECT_EQ(next, nullptr);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::string_view(next), "|next");
        const reading r = read(header_lf + "objects 1\n" + c.line);
        ASSERT_EQ(r.message, "");
        ASSERT_EQ(r.s.objects.size(), 1u);
        const scene_object& want = r.s.objects[0];
        EXPECT_EQ(got.model, want.model);
        EXPECT_EQ(got.z, want.z);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.angle, want.angle);
        EXPECT_EQ(got.kind, want.kind);
    }
}

TEST(LibraryParseTest, ReadsEveryShapeWithItsColour) {
    // Comments (also indented), empty lines and blank lines anywhere; fields
    // separated by blanks and tabs.
    const std::string text = "# a library\n"
                             "\n"
                             "models 3\n"
                             "model 10 straight\n"
                             "colour 92 92 100\n"
                             "box -6 -16 0 6 16 0.5\n"
                             "  # the middle line\n"
                             "colour 240 240 240\n"
                             "box -0.5 -8 0.5\t0.5 8 0.6\n"
                             "end\n"
                             "   \n"
                             "model 17 ramp-2\n"
                             "colour 0 255 7\n"
                             "slope -6 -16 6 16 0 0.5 0.5 14.58 14.58\n"
                             "arc 16 -16 10 22 90 180 0 5e-1\n"
                             "end\n"
                             "model -3 Empty\n"
                             "end\n";
    for (const std::string& t : {text, crlf(text)}) {
        SCOPED_TRACE(t == text ? "LF" : "CR LF");
        const model_library lib = parse(t);
        EXPECT_TRUE(lib.ours);
        ASSERT_EQ(lib.models.size(), 3u);

        const model& straight = lib.models.at(10);
        EXPECT_EQ(straight.number, 10);
        EXPECT_EQ(straight.name, "straight");
        ASSERT_EQ(straight.solids.size(), 2u);
        const box_shape& road = box_of(straight.solids[0]);
        EXPECT_EQ(straight.solids[0].col.r, 92);
        EXPECT_EQ(straight.solids[0].col.g, 92);
        EXPECT_EQ(straight.solids[0].col.b, 100);
        EXPECT_EQ(straight.solids[0].line, 12); // the sixth line of a library starting at 7
        EXPECT_EQ(road.x0, -6);
        EXPECT_EQ(road.y0, -16);
        EXPECT_EQ(road.z0, 0);
        EXPECT_EQ(road.x1, 6);
        EXPECT_EQ(road.y1, 16);
        EXPECT_EQ(road.z1, 0.5);
        const box_shape& mark = box_of(straight.solids[1]);
        EXPECT_EQ(straight.solids[1].col.r, 240);
        EXPECT_EQ(straight.solids[1].line, 15);
        EXPECT_EQ(mark.x0, -0.5);
        EXPECT_EQ(mark.x1, 0.5);
        EXPECT_EQ(mark.z1, 0.6);

        const model& ramp = lib.models.at(17);
        EXPECT_EQ(ramp.name, "ramp-2");
        ASSERT_EQ(ramp.solids.size(), 2u);
        // One colour for both shapes behind it.
        for (const solid& s : ramp.solids) {
            EXPECT_EQ(s.col.r, 0);
            EXPECT_EQ(s.col.g, 255);
            EXPECT_EQ(s.col.b, 7);
        }
        const slope_shape& sl = std::get<slope_shape>(ramp.solids[0].shape);
        const slope_shape want_slope{-6, -16, 6, 16, 0, 0.5, 0.5, 14.58, 14.58};
        EXPECT_EQ(sl.x0, want_slope.x0);
        EXPECT_EQ(sl.y0, want_slope.y0);
        EXPECT_EQ(sl.x1, want_slope.x1);
        EXPECT_EQ(sl.y1, want_slope.y1);
        EXPECT_EQ(sl.zb, want_slope.zb);
        EXPECT_EQ(sl.zsw, want_slope.zsw);
        EXPECT_EQ(sl.zse, want_slope.zse);
        EXPECT_EQ(sl.znw, want_slope.znw);
        EXPECT_EQ(sl.zne, want_slope.zne);
        const arc_shape& a = std::get<arc_shape>(ramp.solids[1].shape);
        EXPECT_EQ(a.cx, 16);
        EXPECT_EQ(a.cy, -16);
        EXPECT_EQ(a.r0, 10);
        EXPECT_EQ(a.r1, 22);
        EXPECT_EQ(a.a0, 90);
        EXPECT_EQ(a.a1, 180);
        EXPECT_EQ(a.z0, 0);
        EXPECT_EQ(a.z1, 0.5);

        EXPECT_EQ(lib.models.at(-3).name, "Empty");
        EXPECT_TRUE(lib.models.at(-3).solids.empty());
    }
}

TEST(LibraryParseTest, TakesALibraryThatIsNotOursAsNoError) {
    const std::vector<std::string> foreign = {
        "",
        "# only a comment\n\n",
        "Our own viewer's models\nmodels 2\n",
        "model 10 straight\ncolour 1 2 3\nend\n",
        std::string("\x01\xff garbage \x00 bytes", 18),
        "modelsX 1\n",
    };
    for (const std::string& text : foreign) {
        SCOPED_TRACE(text);
        const model_library lib = parse(text);
        EXPECT_FALSE(lib.ours);
        EXPECT_TRUE(lib.models.empty());
    }
}

TEST(LibraryParseTest, NamesTheLineAndWhatWasExpected) {
    // The library's first line is line 7 of circuit.scene.
    const std::string head = "models 1\nmodel 10 straight\ncolour 1 2 3\n"; // lines 7, 8, 9
    const std::string at10 = "File 'circuit.scene', line 10: ";
    const std::vector<bad_case> cases = {
        {"box with five numbers", head + "box 1 2 3 4 5\nend\n", at10 + "box needs 6 numbers\r\n"},
        {"box with seven numbers", head + "box 1 2 3 4 5 6 7\nend\n",
         at10 + "box needs 6 numbers\r\n"},
        {"box with a word", crlf(head + "box 1 2 3 4 5 x\nend\n"),
         at10 + "box needs 6 numbers\r\n"},
        {"box with an infinite number", head + "box 1 2 3 4 5 inf\nend\n",
         at10 + "box needs 6 numbers\r\n"},
        {"slope with eight numbers", head + "slope 1 2 3 4 5 6 7 8\nend\n",
         at10 + "slope needs 9 numbers\r\n"},
        {"arc with nine numbers", head + "arc 1 2 3 4 5 6 7 8 9\nend\n",
         at10 + "arc needs 8 numbers\r\n"},
        {"slope west of its east side", head + "slope 2 0 1 1 0 0 0 0 0\nend\n",
         at10 + "slope needs x0 <= x1 and y0 <= y1\r\n"},
        {"slope north of its south side", head + "slope 0 2 1 1 0 0 0 0 0\nend\n",
         at10 + "slope needs x0 <= x1 and y0 <= y1\r\n"},
        {"slope south-west corner below its base", head + "slope 0 0 1 1 0 -0.5 1 1 1\nend\n",
         at10 + "slope needs its four corners at or above zb\r\n"},
        {"slope south-east corner below its base", head + "slope 0 0 1 1 0 1 -0.5 1 1\nend\n",
         at10 + "slope needs its four corners at or above zb\r\n"},
        {"slope north-west corner below its base", head + "slope 0 0 1 1 0 1 1 -0.5 1\nend\n",
         at10 + "slope needs its four corners at or above zb\r\n"},
        {"slope north-east corner below its base", head + "slope 0 0 1 1 0 1 1 1 -0.5\nend\n",
         at10 + "slope needs its four corners at or above zb\r\n"},
        {"arc of more than a turn the other way", head + "arc 0 0 1 2 360 -0.5 0 1\nend\n",
         at10 + "arc needs a1 - a0 between -360 and 360 degrees\r\n"},
        {"arc with a negative radius", head + "arc 0 0 -1 2 0 90 0 1\nend\n",
         at10 + "arc needs 0 <= r0 <= r1\r\n"},
        {"arc with its radii swapped", head + "arc 0 0 3 2 0 90 0 1\nend\n",
         at10 + "arc needs 0 <= r0 <= r1\r\n"},
        {"arc of more than a turn", head + "arc 0 0 1 2 -1 360 0 1\nend\n",
         at10 + "arc needs a1 - a0 between -360 and 360 degrees\r\n"},
        {"colour above 255", head + "colour 0 256 0\nend\n",
         at10 + "colour needs numbers from 0 to 255\r\n"},
        {"colour below 0", head + "colour -1 0 0\nend\n",
         at10 + "colour needs numbers from 0 to 255\r\n"},
        {"colour with two numbers", head + "colour 1 2\nend\n",
         at10 + "colour needs 3 whole numbers\r\n"},
        {"colour with a fraction", head + "colour 1 2 3.5\nend\n",
         at10 + "colour needs 3 whole numbers\r\n"},
        {"shape before the first colour", "models 1\nmodel 10 straight\nbox 1 2 3 4 5 6\nend\n",
         "File 'circuit.scene', line 9: box before the model's first colour\r\n"},
        // The colour of one block does not carry over to the next.
        {"colour from the block before", head + "end\nmodel 11 curve\narc 0 0 1 2 0 90 0 1\nend\n",
         "File 'circuit.scene', line 12: arc before the model's first colour\r\n"},
        {"an unknown word in a block", head + "cylinder 1 2 3\nend\n",
         at10 + "'colour', 'box', 'slope', 'arc' or 'end' expected, found 'cylinder 1 2 3'\r\n"},
        {"end with more behind it", head + "end now\n",
         at10 + "'colour', 'box', 'slope', 'arc' or 'end' expected, found 'end now'\r\n"},
        {"block without end at the end of the library", head + "box 1 2 3 4 5 6\n",
         "File 'circuit.scene', line 8: model 10 has no 'end'\r\n"},
        {"block without end before the next block",
         "models 2\nmodel 10 straight\ncolour 1 2 3\nmodel 11 curve\nend\n",
         "File 'circuit.scene', line 8: model 10 has no 'end'\r\n"},
        {"model defined twice", "models 2\nmodel 10 straight\nend\n# again\nmodel 10 other\nend\n",
         "File 'circuit.scene', line 11: model 10 is defined twice\r\n"},
        {"fewer blocks than announced", crlf("models 2\nmodel 10 straight\nend\n"),
         "File 'circuit.scene', line 7: 'models 2' but 1 model block follows\r\n"},
        {"more blocks than announced", "# first\nmodels 1\nmodel 10 a\nend\nmodel 11 b\nend\n",
         "File 'circuit.scene', line 8: 'models 1' but 2 model blocks follow\r\n"},
        {"models without a number", "models\nmodel 10 a\nend\n",
         "File 'circuit.scene', line 7: 'models N' expected, found 'models'\r\n"},
        {"a negative number of models", "models -1\n",
         "File 'circuit.scene', line 7: 'models N' expected, found 'models -1'\r\n"},
        {"a shape outside a block", "models 1\nbox 1 2 3 4 5 6\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'box 1 2 3 4 5 "
         "6'\r\n"},
        {"a model without a name", "models 1\nmodel 10\nend\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'model 10'\r\n"},
        {"a name of two words", "models 1\nmodel 10 fenced straight\nend\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'model 10 fenced "
         "straight'\r\n"},
        {"a name with other characters", "models 1\nmodel 10 fenced_straight\nend\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'model 10 "
         "fenced_straight'\r\n"},
        {"a model number that is no whole number", "models 1\nmodel 1.5 x\nend\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'model 1.5 x'\r\n"},
        {"a control character quoted as ?", "models 1\nmodel\x01 10 x\nend\n",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'model? 10 x'\r\n"},
        // The count line joined to the library's last line: a last line
        // without a line end is a line too.
        {"joined last line", head + "box 1 2 3",
         "File 'circuit.scene', line 10: box needs 6 numbers\r\n"},
        // A message that quotes that last line says it runs into the count
        // line: the line in the file reads on ("objects 0objects 2").
        {"joined last line quoted", "models 0\nobjects 0",
         "File 'circuit.scene', line 8: 'model NUMBER NAME' expected, found 'objects 0' (the "
         "library's last line, which runs into the count line for want of a line end)\r\n"},
        {"joined last line in a block", head + "objects 0",
         at10 + "'colour', 'box', 'slope', 'arc' or 'end' expected, found 'objects 0' (the "
                "library's last line, which runs into the count line for want of a line "
                "end)\r\n"},
        // Numbers beyond their limits, named with the limit.
        {"a box coordinate of 1e30", head + "box 0 0 0 1 1 1e30\nend\n",
         at10 + "number '1e30' out of range, numbers are at most 10^10 in size\r\n"},
        {"an arc angle just beyond 10^10", head + "arc 0 0 1 2 10000000001 10000000090 0 1\nend\n",
         at10 + "number '10000000001' out of range, numbers are at most 10^10 in size\r\n"},
        {"a slope height of 400 digits",
         head + "slope 0 0 1 1 0 0 0 0 " + std::string(400, '9') + "\nend\n",
         at10 + "number '" + std::string(80, '9') +
             "...' out of range, numbers are at most 10^10 in size\r\n"},
        {"a model number beyond int", "models 1\nmodel 2147483648 x\nend\n",
         "File 'circuit.scene', line 8: whole number '2147483648' out of range, whole numbers "
         "are -2147483648 to 2147483647\r\n"},
        {"a count of models beyond int", "models 99999999999\n",
         "File 'circuit.scene', line 7: whole number '99999999999' out of range, whole numbers "
         "are -2147483648 to 2147483647\r\n"},
        {"a colour beyond int", head + "colour 1 2 99999999999\nend\n",
         at10 + "colour needs numbers from 0 to 255\r\n"},
        // Names are kept whole, so they are short.
        {"a name of 65 characters", "models 1\nmodel 10 " + std::string(65, 'n') + "\nend\n",
         "File 'circuit.scene', line 8: model name longer than 64 characters\r\n"},
        {"a name of a million characters",
         "models 1\nmodel 10 " + std::string(1000000, 'n') + "\nend\n",
         "File 'circuit.scene', line 8: model name longer than 64 characters\r\n"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of([&] { parse(c.text); }), c.message);
    }
}

TEST(LibraryParseTest, TakesTheLimitsOfEachRule) {
    // A whole turn either way, r0 = 0 and r0 = r1, corners level with zb, a
    // slope of no width, colours 0 and 255, names of every kind of character.
    const model_library lib = parse("models 4\n"
                                    "model 0 az-AZ-09\n"
                                    "colour 0 0 255\n"
                                    "arc 0 0 0 2 0 360 0 1\n"
                                    "arc 0 0 2 2 360 0 0 1\n"
                                    "slope 0 0 0 1 5 5 5 5 5\n"
                                    "end\n"
                                    "model 2147483647 x\n"
                                    "end\n"
                                    "model -2147483648 Y\n"
                                    "end\n"
                                    // The longest name, numbers at the limit.
                                    "model 5 " +
                                    std::string(64, 'n') +
                                    "\n"
                                    "colour 0 0 0\n"
                                    "box -1e10 -10000000000 -1e10 1e10 10000000000.000 1e10\n"
                                    "end\n");
    ASSERT_EQ(lib.models.size(), 4u);
    EXPECT_EQ(lib.models.at(5).name, std::string(64, 'n'));
    EXPECT_EQ(box_of(lib.models.at(5).solids[0]).x0, -1e10);
    EXPECT_EQ(box_of(lib.models.at(5).solids[0]).z1, 1e10);
    EXPECT_EQ(lib.models.at(0).name, "az-AZ-09");
    EXPECT_EQ(lib.models.at(0).solids.size(), 3u);
    EXPECT_EQ(lib.models.at(0).solids[0].col.b, 255);
    EXPECT_EQ(lib.models.at(2147483647).name, "x");
    EXPECT_EQ(lib.models.at(-2147483648).name, "Y");
}

TEST(LibraryParseTest, NumbersTooSmallForADoubleAreZero) {
    // Tiny is not large: beyond the smallest double a number reads as the
    // zero of its sign, as strtod reads it; 2.5e-324 rounds up to 2^-1074.
    const model_library lib = parse("models 1\nmodel 10 x\ncolour 1 2 3\n"
                                    "box 0 0 0 1 1 1e-400\nbox -1e-400 0 2.4e-324 1 1 2.5e-324\n"
                                    "end\n");
    const box_shape& first = box_of(lib.models.at(10).solids[0]);
    EXPECT_EQ(first.z1, 0.0);
    const box_shape& second = box_of(lib.models.at(10).solids[1]);
    EXPECT_EQ(second.x0, 0.0);
    EXPECT_TRUE(std::signbit(second.x0));
    EXPECT_EQ(second.z0, 0.0);
    EXPECT_EQ(second.z1, std::ldexp(1.0, -1074));
}

TEST(LibraryParseTest, CountsLinesFromTheLibrarysFirstLine) {
    EXPECT_EQ(failure_of([] { parse_library("models 1\nmodel 10 x\n", "a b.scene", 100); }),
              "File 'a b.scene', line 101: model 10 has no 'end'\r\n");
}

TEST(LibraryParseTest, ReadsALastLineWithoutLineEnd) {
    // The count line joined to "end": the reader leaves "end" without a line end.
    const model_library lib = parse("models 1\r\nmodel 42 x\r\ncolour 1 2 3\r\nend");
    EXPECT_TRUE(lib.ours);
    EXPECT_EQ(lib.models.count(42), 1u);
}

// ---- Placeholders and notes -------------------------------------------------------

TEST(PlaceholderTest, StandsInForEveryModelTheLibraryDoesNotDefine) {
    const model_library ours =
        parse("models 1\nmodel 10 straight\ncolour 1 2 3\nbox 0 0 0 1 1 1\nend\n");
    const model_library foreign = parse("some other format\n");
    struct lookup {
        const model_library* library;
        int number;
        bool is_placeholder;
    };
    for (const lookup& l : {lookup{&ours, 10, false}, lookup{&ours, 42, true},
                            lookup{&foreign, 10, true}, lookup{&foreign, 42, true}}) {
        SCOPED_TRACE(l.number);
        const model m = model_for(*l.library, l.number);
        EXPECT_EQ(m.number, l.number);
        EXPECT_EQ(m.name, l.is_placeholder ? "placeholder" : "straight");
        ASSERT_EQ(m.solids.size(), 1u);
        if (l.is_placeholder) {
            // One cell, centred, flat.
            const box_shape& b = box_of(m.solids[0]);
            EXPECT_EQ(b.x0, -16);
            EXPECT_EQ(b.y0, -16);
            EXPECT_EQ(b.z0, 0);
            EXPECT_EQ(b.x1, 16);
            EXPECT_EQ(b.y1, 16);
            EXPECT_EQ(b.z1, 1);
        }
    }
}

TEST(PlaceholderTest, ColoursByTheModelNumberOnly) {
    // 42 * 2654435761 = 111486301962; modulo 2^32 that is 4112119562 =
    // 0xf519f70a: 0xf5 = 245, 245 % 160 = 85; 0xf519 = 62745, % 160 = 25;
    // 0xf519f7 = 16062967, % 160 = 87. Each plus 64.
    const colour a = placeholder(42).solids[0].col;
    EXPECT_EQ(a.r, 149);
    EXPECT_EQ(a.g, 89);
    EXPECT_EQ(a.b, 151);
    const colour again = placeholder(42).solids[0].col;
    EXPECT_EQ(a.r, again.r);
    EXPECT_EQ(a.g, again.g);
    EXPECT_EQ(a.b, again.b);
    int differing = 0;
    for (int n : {0, 1, 43, -42, 118}) {
        const colour c = placeholder(n).solids[0].col;
        differing += (c.r != a.r || c.g != a.g || c.b != a.b) ? 1 : 0;
        for (int v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
    }
    EXPECT_EQ(differing, 5);
}

TEST(NotesTest, NameEveryUndefinedModelOnceInAscendingOrder) {
    const model_library ours = parse("models 1\nmodel 10 straight\nend\n");
    const model_library foreign = parse("#\nnot ours\n");
    const auto obj = [](int model) { return scene_object{model, 0, 0, 0, 0, 1, 0}; };
    struct note_case {
        const char* name;
        const model_library* library;
        std::vector<scene_object> objects;
        std::vector<std::string> notes;
    };
    const std::vector<note_case> cases = {
        {"all defined", &ours, {obj(10), obj(10)}, {}},
        {"no objects", &ours, {}, {}},
        {"undefined ones",
         &ours,
         {obj(77), obj(10), obj(42), obj(77), obj(-5)},
         {"Note: 'c.scene' uses models its library does not define, shown as placeholders: -5, "
          "42, 77\r\n"}},
        {"ten undefined ones, all named",
         &ours,
         {obj(1), obj(2), obj(3), obj(4), obj(5), obj(6), obj(7), obj(8), obj(9), obj(11)},
         {"Note: 'c.scene' uses models its library does not define, shown as placeholders: 1, "
          "2, 3, 4, 5, 6, 7, 8, 9, 11\r\n"}},
        {"twelve undefined ones, the first ten named",
         &ours,
         {obj(20), obj(19), obj(1), obj(2), obj(3), obj(4), obj(5), obj(6), obj(7), obj(8), obj(9),
          obj(11), obj(1)},
         {"Note: 'c.scene' uses models its library does not define, shown as placeholders: 1, "
          "2, 3, 4, 5, 6, 7, 8, 9, 11 and 2 more\r\n"}},
        {"a foreign library",
         &foreign,
         {obj(10), obj(42)},
         {"Note: the model library in 'c.scene' is not ours; every object is shown as a "
          "placeholder\r\n"}},
    };
    for (const note_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notes(*c.library, c.objects, "c.scene"), c.notes);
    }
}

// ---- Geometry -------------------------------------------------------------------

solid box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return {{}, box_shape{x0, y0, z0, x1, y1, z1}, 0};
}
solid arc(double cx, double cy, double r0, double r1, double a0, double a1, double z0, double z1) {
    return {{}, arc_shape{cx, cy, r0, r1, a0, a1, z0, z1}, 0};
}
solid slope(double x0, double y0, double x1, double y1, double zb, double zsw, double zse,
            double znw, double zne) {
    return {{}, slope_shape{x0, y0, x1, y1, zb, zsw, zse, znw, zne}, 0};
}

void expect_points(const std::vector<point2>& got, const std::vector<point2>& want,
                   double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, tolerance);
        EXPECT_NEAR(got[i].y, want[i].y, tolerance);
    }
}

TEST(GeometryTest, ArcStepsOfAtMostFifteenDegrees) {
    struct steps_case {
        double a0, a1;
        int steps;
    };
    const std::vector<steps_case> cases = {
        {90, 180, 6}, {0, 15, 1},   {0, 15.5, 2}, {0, 0, 1},    {0, 1, 1},
        {180, 90, 6}, {-45, 45, 6}, {0, 360, 24}, {0, 359, 24}, {10, 40.0001, 3},
    };
    for (const steps_case& c : cases) {
        SCOPED_TRACE(c.a1);
        EXPECT_EQ(arc_steps(std::get<arc_shape>(arc(0, 0, 1, 2, c.a0, c.a1, 0, 1).shape)), c.steps);
    }
}

TEST(GeometryTest, FootprintOfABoxTurnedAndPlacedByItsObject) {
    // The road of a straight turned a quarter turn counter-clockwise at
    // (100, 50): (x, y) turns to (-y, x), then moves by (100, 50).
    const solid road = box(6, 16, 0, -6, -16, 0.5); // corners in either order
    expect_points(footprint(road), {{-6, -16}, {6, -16}, {6, 16}, {-6, 16}}, 0);
    const scene_object o{10, 3, 100, 50, pi / 2, 1, 0};
    std::vector<point2> turned;
    for (const point2 p : footprint(road)) {
        turned.push_back(placed(p, o));
    }
    // sw (-6, -16) -> (16, -6) -> (116, 44); se (6, -16) -> (16, 6) -> (116, 56);
    // ne (6, 16) -> (-16, 6) -> (84, 56); nw (-6, 16) -> (-16, -6) -> (84, 44).
    expect_points(turned, {{116, 44}, {116, 56}, {84, 56}, {84, 44}}, 1e-12);
    // Half a quarter turn: (6, 16) turns by 45 degrees to
    // ((6 - 16) / sqrt 2, (6 + 16) / sqrt 2) = (-7.0710678, 15.5563492).
    const point3 p = placed(point3{6, 16, 0.5}, scene_object{10, 3, 0, 0, pi / 4, 1, 0});
    EXPECT_NEAR(p.x, -7.0710678, 1e-7);
    EXPECT_NEAR(p.y, 15.5563492, 1e-7);
    EXPECT_EQ(p.z, 3.5);
}

TEST(GeometryTest, FootprintOfAnArc) {
    // The curve: centre (16, -16), radii 10 and 22, 90 to 180 degrees in six
    // steps of 15. Outer points 16 + 22 cos t, -16 + 22 sin t; inner ones with 10.
    const double c15 = 0.96592582628906831, s15 = 0.25881904510252074; // cos, sin 15 degrees
    const double c30 = 0.86602540378443860, s30 = 0.5;
    const double c45 = 0.70710678118654752;
    const std::vector<double> cosines = {0, -s15, -s30, -c45, -c30, -c15, -1};
    const std::vector<double> sines = {1, c15, c30, c45, s30, s15, 0};
    std::vector<point2> want;
    for (int k = 0; k <= 6; ++k) {
        want.push_back({16 + 22 * cosines[k], -16 + 22 * sines[k]});
    }
    for (int k = 6; k >= 0; --k) {
        want.push_back({16 + 10 * cosines[k], -16 + 10 * sines[k]});
    }
    const std::vector<point2> got = footprint(arc(16, -16, 10, 22, 90, 180, 0, 0.5));
    expect_points(got, want, 1e-12);
    // The ends sit exactly on the axes through the centre.
    EXPECT_EQ(got.front().x, 16);
    EXPECT_EQ(got.front().y, 6);
    EXPECT_EQ(got[6].x, -6);
    EXPECT_EQ(got[6].y, -16);
    EXPECT_EQ(got.back().x, 16);
    EXPECT_EQ(got.back().y, -6);
    // The same arc with its angles the other way round.
    expect_points(footprint(arc(16, -16, 10, 22, 180, 90, 0.5, 0)), want, 1e-12);
    // A quarter disc: one step of 15 degrees, then the centre.
    expect_points(footprint(arc(1, 2, 0, 4, 0, 15, 0, 1)),
                  {{5, 2}, {1 + 4 * c15, 2 + 4 * s15}, {1, 2}}, 1e-12);
}

TEST(GeometryTest, ArcEndsOnTheAxesAtEveryMultipleOfNinetyDegrees) {
    // Exact at every multiple of 90 degrees, up to the largest angle a
    // library may give (10^10). 9999999990 is 111111111 quarter turns, 3 more
    // than a multiple of 4: south; -9999999990 is one quarter north of a
    // multiple of 4; 1000000080 is 11111112 quarter turns, a whole number of
    // turns: east; 1000000170 one quarter more: north.
    struct end_case {
        double a0;
        double x, y; // where the outer circle (radius 2 about (1, 1)) starts
    };
    for (const end_case& c :
         {end_case{9999999990, 1, -1}, end_case{-9999999990, 1, 3}, end_case{1000000080, 3, 1},
          end_case{1000000170, 1, 3}, end_case{-1000000080, 3, 1}}) {
        SCOPED_TRACE(c.a0);
        const std::vector<point2> got = footprint(arc(1, 1, 0, 2, c.a0, c.a0 + 90, 0, 1));
        ASSERT_EQ(got.size(), 8u); // 6 steps of 15 degrees, then the centre
        EXPECT_EQ(got.front().x, c.x);
        EXPECT_EQ(got.front().y, c.y);
    }
}

// Twice the signed area vector of a face (Newell), and the face's share of
// the solid's volume (divergence theorem over a fan of triangles).
struct face_measure {
    double nx = 0, ny = 0, nz = 0, volume = 0;
};

face_measure measure(const face& f) {
    face_measure m;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const point3& p = f[i];
        const point3& q = f[(i + 1) % f.size()];
        m.nx += (p.y - q.y) * (p.z + q.z);
        m.ny += (p.z - q.z) * (p.x + q.x);
        m.nz += (p.x - q.x) * (p.y + q.y);
    }
    for (std::size_t i = 1; i + 1 < f.size(); ++i) {
        const point3& a = f[0];
        const point3& b = f[i];
        const point3& c = f[i + 1];
        m.volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                     a.z * (b.x * c.y - b.y * c.x)) /
                    6;
    }
    return m;
}

TEST(GeometryTest, FacesCloseEachSolidFacingOutwards) {
    // A closed surface whose faces all turn outwards has area vectors that
    // sum to zero and encloses a positive volume equal to the solid's.
    const double s15 = 0.25881904510252074;
    struct solid_case {
        const char* name;
        solid s;
        std::size_t faces;
        double volume;
    };
    const std::vector<solid_case> cases = {
        // 12 * 32 * 0.5 = 192.
        {"box", box(-6, -16, 0, 6, 16, 0.5), 6, 192},
        {"box with its corners swapped", box(6, 16, 0.5, -6, -16, 0), 6, 192},
        // The ramp: two triangles of 12 * 32 / 2 = 192 over zb 0, mean
        // heights (0.5 + 0.5 + 14.58) / 3 and (0.5 + 14.58 + 14.58) / 3:
        // 64 * (15.58 + 29.66) = 2895.36. Bottom, two top triangles, four walls.
        {"ramp", slope(-6, -16, 6, 16, 0, 0.5, 0.5, 14.58, 14.58), 7, 2895.36},
        // An outer corner with three corners on its base: the south and west
        // walls have no height and are left out, the east and north walls are
        // triangles. Both top triangles (512 each) reach up to the north-east
        // corner: 2 * 512 * 14.08 / 3 = 4805.9733...
        {"slope corner", slope(-16, -16, 16, 16, 0, 0, 0, 0, 14.08), 5, 1024 * 14.08 / 3},
        // Six steps of 15 degrees, each 0.5 * (22^2 - 10^2) * sin 15 in area,
        // 0.5 high: 6 * 0.5 * 384 * s15 * 0.5. Per step top, bottom, outer and
        // inner wall, and two ends.
        {"arc", arc(16, -16, 10, 22, 90, 180, 0, 0.5), 6 * 4 + 2, 6 * 0.5 * 384 * s15 * 0.5},
        // A whole ring has no ends: 24 steps.
        {"ring", arc(0, 0, 1, 2, 0, 360, 0, 1), 24 * 4, 24 * 0.5 * 3 * s15},
        // No inner wall around a centre: per step a triangle on top and at the
        // bottom and an outer wall, and two ends: 0.5 * 9 * sin 15 * 2.
        {"sector", arc(0, 0, 0, 3, 0, 15, -1, 1), 5, 9 * s15},
    };
    for (const solid_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<face> faces = faces_of(c.s);
        EXPECT_EQ(faces.size(), c.faces);
        face_measure total;
        for (const face& f : faces) {
            EXPECT_GE(f.size(), 3u);
            EXPECT_LE(f.size(), 4u);
            // No corner twice: a wall with one end of no height is a triangle.
            for (std::size_t i = 0; i < f.size(); ++i) {
                const point3& p = f[i];
                const point3& q = f[(i + 1) % f.size()];
                EXPECT_FALSE(p.x == q.x && p.y == q.y && p.z == q.z) << "corner " << i;
            }
            const face_measure m = measure(f);
            EXPECT_GT(std::sqrt(m.nx * m.nx + m.ny * m.ny + m.nz * m.nz), 0);
            total.nx += m.nx;
            total.ny += m.ny;
            total.nz += m.nz;
            total.volume += m.volume;
        }
        EXPECT_NEAR(total.nx, 0, 1e-9);
        EXPECT_NEAR(total.ny, 0, 1e-9);
        EXPECT_NEAR(total.nz, 0, 1e-9);
        EXPECT_NEAR(total.volume, c.volume, 1e-9);
    }
}

TEST(GeometryTest, LeavesOutFacesOfNoArea) {
    // A box a millionth wide and high: its south and north walls have 1e-12
    // square units, below the least area of 1e-9; top, bottom, west and
    // east have 1e-6 each.
    const std::vector<face> faces = faces_of(box(0, 0, 0, 1e-6, 1, 1e-6));
    ASSERT_EQ(faces.size(), 4u);
    for (const face& f : faces) {
        double ys = 0;
        for (const point3& p : f) {
            ys += p.y;
        }
        // The walls kept span y 0 to 1, so their corners' y add up to 2.
        EXPECT_EQ(ys, 2);
    }
    // A box of no height at all: only its top and bottom are left.
    EXPECT_EQ(faces_of(box(0, 0, 1, 2, 3, 1)).size(), 2u);
}

TEST(GeometryTest, SplitsASlopesTopAlongTheSouthWestToNorthEastDiagonal) {
    const std::vector<face> faces = faces_of(slope(0, 0, 2, 4, -1, 1, 2, 3, 4));
    // The two top triangles: sw, se, ne and sw, ne, nw, counter-clockwise
    // seen from above.
    const face t1 = {{0, 0, 1}, {2, 0, 2}, {2, 4, 4}};
    const face t2 = {{0, 0, 1}, {2, 4, 4}, {0, 4, 3}};
    int found = 0;
    for (const face& f : faces) {
        if (f.size() != 3) {
            continue;
        }
        for (const face& t : {t1, t2}) {
            bool same = true;
            for (std::size_t i = 0; i < 3; ++i) {
                same = same && f[i].x == t[i].x && f[i].y == t[i].y && f[i].z == t[i].z;
            }
            found += same ? 1 : 0;
        }
    }
    EXPECT_EQ(found, 2);
}

TEST(GeometryTest, BottomAndTopOfEachShape) {
    struct height_case {
        const char* name;
        solid s;
        double bottom, top;
    };
    const std::vector<height_case> cases = {
        {"box", box(0, 0, 12, 1, 1, 14.58), 12, 14.58},
        {"box upside down", box(0, 0, 3, 1, 1, -4), -4, 3},
        {"slope", slope(0, 0, 1, 1, -2, 0, 14.08, 3, 1), -2, 14.08},
        {"arc", arc(0, 0, 1, 2, 0, 90, 0.5, -0.25), -0.25, 0.5},
    };
    for (const height_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottom_of(c.s), c.bottom);
        EXPECT_EQ(top_of(c.s), c.top);
    }
}

} // namespace
