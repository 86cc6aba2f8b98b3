/*
 * Unit tests for the token reader, which keeps a stack of at most 16 token files. readtok() splits
 * a file into tokens of up to 31 characters separated by whitespace, records the line of each, and
 * pushes the file together with its own colon-separated keyword list. The getters tkgetword,
 * tkgetint, tkgetfloat and tkgetstring move a cursor through the top file, and tkrelease pops it.
 * The fixture checks that the stack is empty before each test, empties it afterwards, and captures
 * the console so messages can be compared byte for byte. Tables cover token kinds, splitting and
 * text-mode bytes, keyword matching, getter failures, the stack limits and each failing
 * allocation.
 */
#include "platform/failure.h"
#include "support/exhausted_heap.h"
#include "support/testsupport.h"
#include "tokreader/token.h"
#include "tokreader/tokreader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using testsupport::scratch_dir;
using testsupport::write_file;

namespace {

using namespace tokreader;

// tkmatch numbers the entries from 1, so n = 1, t = 2, r = 3, wr = 4, hr = 5 and whr = 6.
constexpr const char* zux_keys = "n:t:r:wr:hr:whr";

// Used only to choose which classifier checks and which getter apply to a case; tkprint's words
// for each kind are kept in class_case::description.
enum kind { integer = 0, word = 1, floating = 2, unknown = 3 };

// The message of the failure that `call` ends the run with.
template <class F> std::string failure_message(F&& call) {
    // A failure ends the run by throwing platform::failure; a call that returns normally is itself
    // a test failure, and its placeholder matches no expected message.
    try {
        call();
    } catch (const platform::failure& f) {
        return f.message;
    }
    ADD_FAILURE() << "the call did not end the run";
    return "<no failure>";
}

// `text` with every "{f}" replaced by `name`.
std::string with_name(std::string text, const std::string& name) {
    // The search goes on after the inserted name, so a name that itself contains "{f}" is not
    // replaced a second time.
    for (std::size_t at = text.find("{f}"); at != std::string::npos; at = text.find("{f}", at)) {
        text.replace(at, 3, name);
        at += name.size();
    }
    return text;
}

// Only A to Z are changed, which is all that tkmatch changes when it lower-cases a word in place.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Comparing bit patterns tells -0.0 from +0.0, which == on floats treats as equal.
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// One token as the getters hand it out.
struct seen {
    std::string text;
    int line = 0;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of tokens, text and line
    // alike.
    bool operator==(const seen&) const = default;
};

// gtest uses this to print tokens when two vectors differ.
std::ostream& operator<<(std::ostream& os, const seen& s) {
    return os << "{\"" << s.text << "\", line " << s.line << "}";
}

// Every test starts and must end with an empty token stack; the console is
// captured so that printed messages can be compared byte for byte.
class TokReader : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test body from running if leftovers would distort its
        // results.
        ASSERT_EQ(tkdepth(), 0) << "an earlier test left token files behind";
        // The earlier capture target is kept so that TearDown can restore it.
        previous_ = platform::capture_console(&console_);
    }

    void TearDown() override {
        // Releases whatever the test left on the stack, even after a failed assertion, so the next
        // SetUp check holds; the arrays must then be gone, since releasing the last file frees
        // them.
        while (tkdepth() > 0) {
            tkrelease();
        }
        EXPECT_FALSE(tkarrays());
        platform::capture_console(previous_);
    }

    // Writes `bytes` to the scratch file `name` and returns its path.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        write_file(path, bytes);
        return path;
    }

    // Reads the rest of the top file with tkgetstring and tkline.
    std::vector<seen> read_rest() {
        std::vector<seen> out;
        // 32 bytes hold the longest accepted token of 31 characters plus its terminator.
        char buf[32];
        // tkgetstring returns null at the end of the file, and tkline gives the line of the token
        // just read.
        while (tkgetstring(buf) != nullptr) {
            out.push_back({buf, tkline()});
        }
        return out;
    }

    // What tkprint says about the current token.
    std::string printed() {
        // Clears before tkprint so that only its output is returned, and again afterwards so later
        // checks of console_ start from empty.
        console_.clear();
        tkprint();
        std::string out = console_;
        console_.clear();
        return out;
    }

    scratch_dir dir_;
    std::string console_;
    std::string* previous_ = nullptr;
};

// ---- classification ---------------------------------------------------------

struct class_case {
    std::string text;
    kind k;
    std::string description; // what tkprint says
    std::int32_t ival = 0;
    float fval = 0.0f;
};

class_case as_word(std::string t) {
    return {t, word, "word, '" + t + "'"};
}
class_case as_int(std::string t, std::int32_t v) {
    return {t, integer, "integer, " + std::to_string(v), v};
}
// `shown` is the value as "%1.4e" prints it.
class_case as_float(std::string t, float v, const std::string& shown) {
    return {t, floating, "floating point, " + shown, 0, v};
}
class_case as_unknown(std::string t) {
    return {t, unknown, "unknown type, '" + t + "'"};
}

const std::vector<class_case>& class_cases() {
    // Integers are summed in 32 bits and wrap around; for example 4294967297 = 2^32 + 1 becomes 1.
    // A float needs a minus sign, a point or a lower-case e, and one in which no number can be
    // read comes out as plus zero. An upper-case E or any other byte makes the token unknown.
    static const std::vector<class_case> cases = {
        as_word("abc"),
        as_word("Abc"),
        as_word("e"),
        as_word("ee"),
        as_word("WHR"),
        as_word(std::string(31, 'q')),
        as_int("007", 7),
        as_int("0", 0),
        as_int("2147483647", 2147483647),
        // 32-bit wrap-around of the digit accumulation.
        as_int("4294967297", 1),
        as_int("4294967295", -1),
        as_int("2147483648", INT32_MIN),
        as_int("99999999999", 1215752191),                     // 10^11 - 1 - 23 * 2^32
        as_int("1000000000000000000000000000000", 1073741824), // 10^30 mod 2^32 = 2^30
        // A leading minus never gives an integer.
        as_float("-5", -5.0f, "-5.0000e+00"),
        as_float("5.", 5.0f, "5.0000e+00"),
        as_float(".5", 0.5f, "5.0000e-01"),
        as_float("-.5", -0.5f, "-5.0000e-01"),
        as_float("0.1", static_cast<float>(0.1), "1.0000e-01"),
        as_float("1e5", 1e5f, "1.0000e+05"),
        as_float("1.5e-3", static_cast<float>(1.5e-3), "1.5000e-03"),
        as_float("2.e1", 20.0f, "2.0000e+01"),
        as_float("16777217.", 16777216.0f, "1.6777e+07"), // rounded to single precision
        as_float("5e", 5.0f, "5.0000e+00"),
        as_float("5e-", 5.0f, "5.0000e+00"),
        as_float("-0", -0.0f, "-0.0000e+00"), // a number is read: minus zero
        // No number can be read: plus zero (the bit pattern is compared).
        as_float("-", 0.0f, "0.0000e+00"),
        as_float(".", 0.0f, "0.0000e+00"),
        as_float("e5", 0.0f, "0.0000e+00"),
        as_float(".e", 0.0f, "0.0000e+00"),
        as_float("e-", 0.0f, "0.0000e+00"),
        as_float("-e5", 0.0f, "0.0000e+00"),
        as_unknown("E5"),
        as_unknown("+5"),
        as_unknown("1e3.5"),
        as_unknown("1.2.3"),
        as_unknown("1e--5"),
        as_unknown("1-2"),
        as_unknown("--5"),
        as_unknown("1ee5"),
        as_unknown("12abc"),
        as_unknown("a_b"),
        as_unknown("wr2"),
        as_unknown(std::string("a\vb")), // 11 and 12 are no separators
        as_unknown(std::string("c\fd")),
    };
    return cases;
}

// tkisint is asked only of tokens that are not words, and tkisfloat only of floats and unknowns,
// so an integer that also passes tkisfloat is not counted against it.
TEST_F(TokReader, ClassificationTests) {
    for (const class_case& c : class_cases()) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tkisword(c.text), c.k == word);
        if (c.k != word) {
            EXPECT_EQ(tkisint(c.text), c.k == integer);
        }
        if (c.k == floating || c.k == unknown) {
            EXPECT_EQ(tkisfloat(c.text), c.k == floating);
        }
    }
}

TEST_F(TokReader, TokensReadBackWithTheirTextDescriptionAndValue) {
    for (std::size_t i = 0; i < class_cases().size(); ++i) {
        const class_case& c = class_cases()[i];
        SCOPED_TRACE(c.text);
        // Two leading blanks and a line end show that the separators around a token never reach
        // its text.
        std::string contents = "  ";
        contents += c.text;
        contents += '\n';
        std::string name = "t";
        name += std::to_string(i);
        const std::string path = file(name, contents);
        // A word is read with a list holding only its own lower-cased form, so tkgetword must
        // return 1; the other kinds get the list "n".
        const std::string keys = c.k == word ? lower(c.text) : std::string("n");

        // Every kind comes back as the text it was read from.
        ASSERT_EQ(readtok(path.c_str(), keys.c_str()), 1);
        char buf[32];
        // On success tkgetstring returns the buffer it was given.
        ASSERT_EQ(tkgetstring(buf), buf);
        EXPECT_EQ(std::string(buf), c.text);
        EXPECT_EQ(printed(), c.description);
        EXPECT_EQ(tkgetstring(buf), nullptr) << "exactly one token";
        tkrelease();

        // The typed getter for the kind gives the value.
        ASSERT_EQ(readtok(path.c_str(), keys.c_str()), 1);
        switch (c.k) {
        case word:
            EXPECT_EQ(tkgetword(), 1);
            break;
        case integer:
            EXPECT_EQ(tkgetint(), c.ival);
            break;
        case floating:
            EXPECT_EQ(bits(tkgetfloat()), bits(c.fval)) << "value " << c.fval;
            break;
        case unknown:
            // There is no getter for an unknown token, so tkgetfloat ends the run, and its message
            // quotes tkprint's description on its own line.
            EXPECT_EQ(
                failure_message([] { tkgetfloat(); }),
                with_name("File '{f}', line 1: floating point number expected, found:\r\n", path) +
                    c.description + "\r\n");
            break;
        }
        // In the unknown case the failing getter has already released the file, so this loop may
        // find nothing left to release.
        while (tkdepth() > 0) {
            tkrelease();
        }
    }
}

TEST_F(TokReader, OnlyTabLineFeedCarriageReturnAndSpaceSeparate) {
    // Every byte value from 0 to 255 is tried; vertical tab (11) and form feed (12) are not
    // separators.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(tkisspace(c), c == 9 || c == 10 || c == 13 || c == 32) << "byte " << c;
    }
}

// tkgetfloat also accepts an integer token: the wrapped 32-bit value is rounded to the nearest
// float, with ties going to the even neighbour.
TEST_F(TokReader, IntegerTokensConvertToTheNearestFloat) {
    struct row {
        const char* text;
        float value;
    };
    const row rows[] = {
        {"3", 3.0f},
        {"16777216", 16777216.0f},
        {"16777217", 16777216.0f}, // halfway: to the even neighbour
        {"16777219", 16777220.0f}, // halfway: to the even neighbour
        {"33554435", 33554436.0f}, // spacing 4: 3 rounds up
        {"2147483647", 2147483648.0f},
        {"4294967295", -1.0f}, // the integer has wrapped first
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::string path = file("f", r.text);
        // An empty keyword list is enough here because no word is read.
        ASSERT_EQ(readtok(path.c_str(), ""), 1);
        EXPECT_EQ(bits(tkgetfloat()), bits(r.value));
        tkrelease();
    }
}

// ---- splitting, lines and the text-mode bytes --------------------------------

struct split_case {
    const char* name;
    std::string bytes;
    std::vector<seen> tokens;
};

const std::vector<split_case>& split_cases() {
    // A line feed ends a line, so CR LF counts as one line end. A lone CR is dropped and joins its
    // neighbours, while the second of two CRs is kept and acts as a separator. Byte 26 ends the
    // file, and vertical tab and form feed stay inside tokens.
    static const std::vector<split_case> cases = {
        {"leading_blanks_on_line_3", "\n\n   ab  cd\nef\n", {{"ab", 3}, {"cd", 3}, {"ef", 4}}},
        {"crlf_is_one_line", "a\r\nb\r\n\r\nc\r\n", {{"a", 1}, {"b", 2}, {"c", 4}}},
        {"mixed_separator_runs",
         " \t\r\n a \t \r\n\t\tb\r\r\n  \t c \t",
         {{"a", 2}, {"b", 3}, {"c", 4}}},
        {"tabs_only", "a\t\tb\tc", {{"a", 1}, {"b", 1}, {"c", 1}}},
        {"lone_cr_joins", "ab\rcd ef", {{"abcd", 1}, {"ef", 1}}},
        {"second_cr_separates", "ab\r\rcd", {{"ab", 1}, {"cd", 1}}},
        {"cr_as_last_byte", "ab\r", {{"ab", 1}}},
        {"byte26_ends_the_file", std::string("ab 12\x1a cd\nef\n"), {{"ab", 1}, {"12", 1}}},
        {"token_right_before_byte26",
         std::string("x\nab\x1a"
                     "cd"),
         {{"x", 1}, {"ab", 2}}},
        {"byte26_first",
         std::string("\x1a"
                     "ab"),
         {}},
        {"last_token_without_line_end", "t 5", {{"t", 1}, {"5", 1}}},
        {"empty_file", "", {}},
        {"separators_only", " \t\r\n\r\n  \t\n", {}},
        {"vertical_tab_and_form_feed_are_token_bytes",
         std::string("a\vb c\fd"),
         {{"a\vb", 1}, {"c\fd", 1}}},
    };
    return cases;
}

TEST_F(TokReader, SplitsIntoTokensWithTheLineOfEach) {
    for (const split_case& c : split_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.bytes);
        ASSERT_EQ(readtok(path.c_str(), ""), 1);
        EXPECT_EQ(read_rest(), c.tokens);
        tkrelease();
    }
}

// With no tokens at all, the first tkgetword returns 0 for the end of the file, and the file stays
// on the stack.
TEST_F(TokReader, FileWithoutTokensEndsAtTheFirstWord) {
    for (const char* bytes : {"", " \r\n\t "}) {
        const std::string path = file("f", bytes);
        ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
        EXPECT_EQ(tkgetword(), 0);
        EXPECT_EQ(tkdepth(), 1);
        tkrelease();
    }
}

struct too_long_case {
    const char* name;
    std::string bytes;
    int line;
};

// A token of 32 or more characters makes readtok print a message naming that token's line and
// return 0 rather than end the run.
TEST_F(TokReader, TokenLongerThan31CharactersIsRefused) {
    const too_long_case cases[] = {
        {"word_on_line_2", "ok\n" + std::string(32, 'a') + "\n", 2},
        {"digits", std::string(32, '7'), 1},
        {"after_crlf_lines", "t 5\r\n\r\n  " + std::string(40, '-') + " x\r\n", 3},
        {"joined_by_lone_cr", std::string(16, 'a') + "\r" + std::string(16, 'b'), 1},
    };
    // Each case runs once on an empty stack and once over a file that is already being read, to
    // show that the lower file keeps its place.
    for (bool below : {false, true}) {
        for (const too_long_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (below ? " over another file" : ""));
            if (below) {
                // The lower file "n t" has consumed n, so its next word is t, which is 2 in
                // zux_keys.
                const std::string lower_path = file("lower", "n t");
                ASSERT_EQ(readtok(lower_path.c_str(), zux_keys), 1);
                ASSERT_EQ(tkgetword(), 1);
            }
            const int depth = tkdepth();
            const std::string path = file(c.name, c.bytes);
            console_.clear();
            EXPECT_EQ(readtok(path.c_str(), zux_keys), 0);
            EXPECT_EQ(console_, "File '" + path + "', line " + std::to_string(c.line) +
                                    ": word too long\r\n");
            console_.clear();
            EXPECT_EQ(tkdepth(), depth) << "the stack is as before the call";
            if (below) {
                EXPECT_EQ(tkgetword(), 2) << "the lower file reads on from its cursor";
                tkrelease();
            } else {
                // With the refused file not pushed, the stack is empty, so the arrays are freed
                // and the getters refuse to run.
                EXPECT_FALSE(tkarrays());
                EXPECT_EQ(failure_message([] { tkgetint(); }),
                          "tkgetint(): call readtok() first\r\n");
            }
        }
    }
}

TEST_F(TokReader, TokenOf31CharactersIsAccepted) {
    // 30 'x' plus 'y' make exactly 31 characters, the longest token accepted, and no message is
    // printed.
    const std::string longest = std::string(30, 'x') + "y";
    const std::string path = file("f", "a " + longest + " b");
    ASSERT_EQ(readtok(path.c_str(), ""), 1);
    EXPECT_EQ(read_rest(), (std::vector<seen>{{"a", 1}, {longest, 1}, {"b", 1}}));
    EXPECT_EQ(console_, "");
}

// ---- keyword lists -------------------------------------------------------------

TEST_F(TokReader, MatchCountsNonEmptyEntriesAndLowerCasesInPlace) {
    // tkmatch lower-cases A to Z in the word in place, then returns the 1-based position of the
    // first entry equal to the whole word, or 0. Empty entries between colons are skipped and not
    // counted.
    struct row {
        const char* keys;
        const char* word;
        int position;
        const char* lowered;
    };
    const row rows[] = {
        {zux_keys, "n", 1, "n"},     {zux_keys, "T", 2, "t"},
        {zux_keys, "r", 3, "r"},     {zux_keys, "WR", 4, "wr"},
        {zux_keys, "hr", 5, "hr"},   {zux_keys, "whr", 6, "whr"},
        {zux_keys, "wHr", 6, "whr"}, {zux_keys, "w", 0, "w"}, // no prefix match
        {zux_keys, "wh", 0, "wh"},   {zux_keys, "whrr", 0, "whrr"},
        {zux_keys, "", 0, ""},       {":a:b", "b", 2, "b"},  // leading colon
        {"a::b", "b", 2, "b"},                               // two colons in a row
        {"::a:::b::", "b", 2, "b"},  {"a:b:a", "a", 1, "a"}, // the first of two equal entries
        {"Ab:cd", "AB", 0, "ab"},                            // an upper-case entry never matches
        {"Ab:cd", "cd", 2, "cd"},    {"", "a", 0, "a"},      // empty list
        {":", "a", 0, "a"},          {"x", "@[AZ`{", 0, "@[az`{"}, // only A to Z change
    };
    // An empty file is enough, because tkmatch only needs the top file's keyword list.
    const std::string path = file("f", "");
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.keys) + " / " + r.word);
        ASSERT_EQ(readtok(path.c_str(), r.keys), 1);
        char word[32];
        std::strcpy(word, r.word);
        EXPECT_EQ(tkmatch(word), r.position);
        EXPECT_STREQ(word, r.lowered);
        tkrelease();
    }
}

TEST_F(TokReader, MatchWithoutATokenFileFindsNothing) {
    // No token file, so no keyword list: nothing is found, but the word is
    // still lower-cased.
    for (const char* w : {"n", "T", "whr", "", "x"}) {
        SCOPED_TRACE(w);
        char word[32];
        std::strcpy(word, w);
        EXPECT_EQ(tkmatch(word), 0);
    }
    // An array rather than a literal, because tkmatch writes the lower-cased word back into it.
    char upper[] = "WHR";
    tkmatch(upper);
    EXPECT_STREQ(upper, "whr");
}

// N and WR match after lower-casing, and the CR LF between the lines is only a separator.
TEST_F(TokReader, WordsAreLookedUpInTheTopFilesList) {
    const std::string path = file("f", "N t\r\nWR whr\n");
    ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
    EXPECT_EQ(tkgetword(), 1);
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkgetword(), 4);
    EXPECT_EQ(tkgetword(), 6);
    EXPECT_EQ(tkgetword(), 0);
    EXPECT_EQ(tkdepth(), 1) << "the end of the file releases nothing";
}

// 100 entries of 4 bytes joined by 99 colons give 499 characters; entry i is "kw" followed by the
// letters 'a' + i / 26 and 'a' + i % 26.
TEST_F(TokReader, KeywordListLongerThan254CharactersWorks) {
    std::string keys;
    for (int i = 0; i < 100; ++i) {
        keys += std::string(keys.empty() ? "" : ":") + "kw" + static_cast<char>('a' + i / 26) +
                static_cast<char>('a' + i % 26);
    }
    ASSERT_GT(keys.size(), 254u);
    const std::string path = file("f", "kwab KWDV kwcx");
    ASSERT_EQ(readtok(path.c_str(), keys.c_str()), 1);
    EXPECT_EQ(tkgetword(), 2);   // a b: 0 * 26 + 1, 1-based
    EXPECT_EQ(tkgetword(), 100); // d v: 3 * 26 + 21, 1-based
    EXPECT_EQ(tkgetword(), 76);  // c x: 2 * 26 + 23, 1-based
}

// ---- getter failures -----------------------------------------------------------

struct getter_failure {
    const char* name;
    std::string content;
    const char* keys;
    std::function<void()> before; // calls that succeed first
    std::function<void()> call;   // the call that ends the run
    std::string message;          // "{f}" stands for the file name
};

// Reads all of "t 5" with the typed getters, up to the 0 that marks the end.
void read_t5_to_end() {
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkgetint(), 5);
    EXPECT_EQ(tkgetword(), 0);
}

void read_t5_strings_to_end() {
    // The buffer starts out non-empty so the check can show that the call at the end empties it.
    char buf[32] = "zzz";
    EXPECT_NE(tkgetstring(buf), nullptr);
    EXPECT_NE(tkgetstring(buf), nullptr);
    EXPECT_EQ(tkgetstring(buf), nullptr);
    EXPECT_STREQ(buf, "");
}

void nothing() {}
void get_int() {
    tkgetint();
}
void get_float() {
    tkgetfloat();
}
void get_word() {
    tkgetword();
}
void get_string() {
    char buf[32];
    tkgetstring(buf);
}

const std::vector<getter_failure>& getter_failures() {
    // Each message holds "{f}", which with_name replaces with the real path before comparing.
    static const std::vector<getter_failure> cases = {
        // The cursor already stepped past the end: "(1)".
        {"int_after_end", "t 5", zux_keys, read_t5_to_end, get_int,
         "File '{f}': integer expected, found end of file (1)\r\n"},
        {"float_after_end", "t 5", zux_keys, read_t5_to_end, get_float,
         "File '{f}': floating point number expected, found end of file (1)\r\n"},
        {"word_after_end", "t 5", zux_keys, read_t5_to_end, get_word,
         "File '{f}': word expected, found end of file (1)\r\n"
         "Maybe tkgetword() was called again after it returned 0?\r\n"},
        {"string_after_end", "t 5", zux_keys, read_t5_to_end, get_string,
         "File '{f}': string expected, found end of file (1)\r\n"
         "Maybe tkgetstring() was called again after it returned 0?\r\n"},
        {"int_after_string_end", "t 5", zux_keys, read_t5_strings_to_end, get_int,
         "File '{f}': integer expected, found end of file (1)\r\n"},
        {"word_after_string_end", "t 5", zux_keys, read_t5_strings_to_end, get_word,
         "File '{f}': word expected, found end of file (1)\r\n"
         "Maybe tkgetword() was called again after it returned 0?\r\n"},
        // The file runs out in this call: "(2)".
        {"int_runs_out", "t", zux_keys, [] { EXPECT_EQ(tkgetword(), 2); }, get_int,
         "File '{f}': integer expected, found end of file (2)\r\n"},
        {"float_runs_out", "t 5", zux_keys,
         [] {
             // Consumes t and 5, so the tkgetfloat that follows meets the end of the file.
             EXPECT_EQ(tkgetword(), 2);
             EXPECT_EQ(tkgetint(), 5);
         },
         get_float, "File '{f}': floating point number expected, found end of file (2)\r\n"},
        {"int_on_empty_file", "", zux_keys, nothing, get_int,
         "File '{f}': integer expected, found end of file (2)\r\n"},
        {"float_on_empty_file", "\r\n", zux_keys, nothing, get_float,
         "File '{f}': floating point number expected, found end of file (2)\r\n"},
        // A token of another kind.
        {"int_gets_float", "t\n\n  -5 x\n", zux_keys, [] { EXPECT_EQ(tkgetword(), 2); }, get_int,
         "File '{f}', line 3: integer expected, found:\r\nfloating point, -5.0000e+00\r\n"},
        {"int_gets_word", "abc", zux_keys, nothing, get_int,
         "File '{f}', line 1: integer expected, found:\r\nword, 'abc'\r\n"},
        {"float_gets_word", "\nAbc", zux_keys, nothing, get_float,
         "File '{f}', line 2: floating point number expected, found:\r\nword, 'Abc'\r\n"},
        {"float_gets_unknown", "1.5 E5", zux_keys, get_float, get_float,
         "File '{f}', line 1: floating point number expected, found:\r\nunknown type, 'E5'\r\n"},
        {"word_gets_int", "t\r\n7", zux_keys, get_word, get_word,
         "File '{f}', line 2: word expected, found:\r\ninteger, 7\r\n"},
        {"word_gets_float", "1.5", zux_keys, nothing, get_word,
         "File '{f}', line 1: word expected, found:\r\nfloating point, 1.5000e+00\r\n"},
        {"word_gets_unknown", "wr2", zux_keys, nothing, get_word,
         "File '{f}', line 1: word expected, found:\r\nunknown type, 'wr2'\r\n"},
        // A word missing from the list, named lower-cased.
        {"word_not_listed", "t\n XYZ\n", zux_keys, get_word, get_word,
         "File '{f}', line 2: word 'xyz' not recognized\r\n"},
        {"word_with_empty_list", "n", "", nothing, get_word,
         "File '{f}', line 1: word 'n' not recognized\r\n"},
    };
    return cases;
}

// A getter that ends the run pops exactly the top file. The lower file "n r" has already given n,
// so it still gives r (3) next.
TEST_F(TokReader, GetterFailuresReleaseTheTopFile) {
    for (bool below : {false, true}) {
        for (const getter_failure& c : getter_failures()) {
            SCOPED_TRACE(std::string(c.name) + (below ? " over another file" : ""));
            if (below) {
                const std::string lower_path = file("lower", "n r");
                ASSERT_EQ(readtok(lower_path.c_str(), zux_keys), 1);
                ASSERT_EQ(tkgetword(), 1);
            }
            const std::string path = file(c.name, c.content);
            ASSERT_EQ(readtok(path.c_str(), c.keys), 1);
            c.before();
            const int depth = tkdepth();
            EXPECT_EQ(failure_message(c.call), with_name(c.message, path));
            EXPECT_EQ(tkdepth(), depth - 1) << "the top file is released";
            if (below) {
                EXPECT_EQ(tkgetword(), 3) << "the lower file is left as it was";
                tkrelease();
            }
            EXPECT_FALSE(tkarrays());
            EXPECT_EQ(console_, "") << "failures are not printed by the reader itself";
        }
    }
}

// At the end tkgetstring empties the buffer and returns null without releasing the file, and
// tkprint then reports that the cursor holds no token.
TEST_F(TokReader, EndOfFileGivesZeroOrNullWithoutReleasing) {
    const std::string path = file("f", "t 5");
    ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkgetint(), 5);
    char buf[32] = "zzz";
    EXPECT_EQ(tkgetstring(buf), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(tkdepth(), 1);
    EXPECT_EQ(printed(), "NULL pointer");
}

// Every getter on an empty stack ends the run with a message naming itself, both before any file
// has been read and after the last one was released.
TEST_F(TokReader, GettersRefuseAnEmptyStack) {
    struct row {
        const char* name;
        void (*call)();
        const char* message;
    };
    const row rows[] = {
        {"int", get_int, "tkgetint(): call readtok() first\r\n"},
        {"float", get_float, "tkgetfloat(): call readtok() first\r\n"},
        {"word", get_word, "tkgetword(): call readtok() first\r\n"},
        {"string", get_string, "tkgetstring(): call readtok() first\r\n"},
    };
    const std::string path = file("f", "t 5");
    // The same checks run with no file ever read and after a file was pushed and released.
    for (bool after_release : {false, true}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (after_release ? " after a release" : ""));
            if (after_release) {
                ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
                tkrelease();
            }
            EXPECT_EQ(failure_message(r.call), r.message);
            EXPECT_EQ(tkdepth(), 0);
            EXPECT_FALSE(tkarrays());
        }
    }
}

// Right after readtok the cursor sits on the head node, which tkprint shows as unknown with empty
// text; each getter then moves it to the token it returned.
TEST_F(TokReader, PrintDescribesTheCurrentToken) {
    const std::string path = file("f", "Ab 12 -2.5e-1 x+y");
    ASSERT_EQ(readtok(path.c_str(), "ab"), 1);
    EXPECT_EQ(printed(), "unknown type, ''") << "the head node";
    EXPECT_EQ(tkgetword(), 1);
    EXPECT_EQ(printed(), "word, 'ab'") << "tkgetword lower-cases the token itself";
    EXPECT_EQ(tkgetint(), 12);
    EXPECT_EQ(printed(), "integer, 12");
    // -2.5e-1 is exactly -0.25 in binary, so a plain == comparison is enough.
    EXPECT_EQ(tkgetfloat(), -0.25f);
    EXPECT_EQ(printed(), "floating point, -2.5000e-01");
    char buf[32];
    EXPECT_STREQ(tkgetstring(buf), "x+y");
    EXPECT_EQ(printed(), "unknown type, 'x+y'");
}

// ---- the stack -------------------------------------------------------------------

TEST_F(TokReader, StackedFilesAreReadReleasedAndResumed) {
    // Each file keeps its own keyword list, cursor and line number; "n:t" and "t:n" give the same
    // words different numbers.
    const std::string first = file("first", "n 1\nt 2\n");
    const std::string second = file("second", "t 3 n");
    EXPECT_FALSE(tkarrays());
    ASSERT_EQ(readtok(first.c_str(), "n:t"), 1);
    EXPECT_TRUE(tkarrays());
    EXPECT_EQ(tkgetword(), 1);

    ASSERT_EQ(readtok(second.c_str(), "t:n"), 1);
    EXPECT_EQ(tkdepth(), 2);
    EXPECT_EQ(tkgetword(), 1) << "the second file's own list";
    EXPECT_EQ(tkgetint(), 3);
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkgetword(), 0);
    tkrelease();
    EXPECT_EQ(tkdepth(), 1);
    EXPECT_TRUE(tkarrays()) << "the arrays stay while a file is on the stack";

    EXPECT_EQ(tkgetint(), 1) << "the first file resumes where it stopped";
    EXPECT_EQ(tkline(), 1);
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkline(), 2);
    EXPECT_EQ(tkgetint(), 2);
    EXPECT_EQ(tkgetword(), 0);
    tkrelease();
    EXPECT_EQ(tkdepth(), 0);
    EXPECT_FALSE(tkarrays()) << "releasing the last file frees the arrays";

    ASSERT_EQ(readtok(first.c_str(), "n:t"), 1) << "the reader starts again from empty";
    EXPECT_TRUE(tkarrays());
    EXPECT_EQ(tkgetword(), 1);
}

// The same file may be pushed again and again; the limit is on the depth of the stack, 16 entries.
TEST_F(TokReader, SixteenFilesFitAndASeventeenthIsRefused) {
    const std::string path = file("f", "n");
    for (int i = 1; i <= 16; ++i) {
        ASSERT_EQ(readtok(path.c_str(), zux_keys), 1) << "file " << i;
        EXPECT_EQ(tkdepth(), i);
    }
    EXPECT_EQ(failure_message([&] { readtok(path.c_str(), zux_keys); }),
              "readtok(): too many files\r\n");
}

TEST_F(TokReader, ReleaseOnAnEmptyStackIsRefused) {
    EXPECT_EQ(failure_message(tkrelease), "tkrelease(): nothing to release\r\n");
    const std::string path = file("f", "n");
    ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
    tkrelease();
    EXPECT_EQ(failure_message(tkrelease), "tkrelease(): nothing to release\r\n");
}

// A missing file cannot be opened, while a directory opens and then cannot be read, and the two
// give different messages.
TEST_F(TokReader, FilesThatCannotBeReadAreReported) {
    const std::string missing = dir_ / "missing";
    EXPECT_EQ(failure_message([&] { readtok(missing.c_str(), zux_keys); }),
              "readtok(): Could not open '" + missing + "'\r\n");

    const std::string directory = dir_ / "adirectory";
    std::filesystem::create_directory(directory);
    EXPECT_EQ(failure_message([&] { readtok(directory.c_str(), zux_keys); }),
              "readtok(): Could not read '" + directory + "'\r\n");
}

// The 80-character name makes the path far longer than any token. After readtok the caller's
// buffers are overwritten, yet the original keyword list still decides tkgetword and the original
// path still appears in the message.
TEST_F(TokReader, LongFileNamesWorkAndNamesAreCopied) {
    const std::string name(80, 'L');
    ASSERT_GT(name.size(), 31u);
    const std::string path = file(name, "t 5");
    char name_arg[512];
    char keys_arg[64];
    std::strcpy(name_arg, path.c_str());
    std::strcpy(keys_arg, zux_keys);
    ASSERT_EQ(readtok(name_arg, keys_arg), 1);
    // The reader keeps copies: the caller may reuse its buffers.
    std::memset(name_arg, 'X', std::strlen(name_arg));
    std::strcpy(keys_arg, "q");
    EXPECT_EQ(tkgetword(), 2);
    EXPECT_EQ(tkgetint(), 5);
    EXPECT_EQ(failure_message(get_int),
              "File '" + path + "': integer expected, found end of file (2)\r\n");
}

TEST_F(TokReader, EachAllocationThatFailsHasItsOwnMessage) {
    // readtok first allocates its stack, the file's head node and its copies
    // of the name and the keyword list (any of them failing: "readtok(): Out
    // of memory"), then one node per token as it reads ("addtkstr(): Out of
    // memory"). With a heap that runs out after `allowed` allocations and
    // stays exhausted, raising `allowed` one at a time must give readtok()'s
    // message, then addtkstr()'s exactly once per token (six here), then a
    // file read completely. The message must come through whole although
    // nothing more can be allocated.
    const std::string path = file("a-file-name-longer-than-any-short-string", "n 1\nt 5 r 0\n");
    const std::string from_readtok = "readtok(): Out of memory\r\n";
    const std::string from_addtkstr = "addtkstr(): Out of memory\r\n";
    std::vector<std::string> outcomes;
    for (long allowed = 0; allowed < 1000; ++allowed) {
        // Held in an optional so that reset() can lift the limit before the outcome string is
        // built, since building it allocates too.
        std::optional<testsupport::exhausted_heap> heap(std::in_place, allowed);
        std::string outcome;
        try {
            const int result = readtok(path.c_str(), zux_keys);
            heap.reset();
            outcome = result == 1 ? "read" : "returned " + std::to_string(result);
        } catch (const platform::failure& f) {
            heap.reset();
            outcome = f.message;
        } catch (const std::bad_alloc&) {
            heap.reset();
            outcome = "std::bad_alloc";
        }
        if (outcome != "read") {
            // Back to the empty state for the next round: the failed entry, if
            // it was pushed, goes again, and so do arrays left without an entry.
            while (tkdepth() > 0) {
                tkrelease();
            }
            if (tkarrays()) {
                ASSERT_EQ(readtok(path.c_str(), zux_keys), 1);
                tkrelease();
            }
        }
        outcomes.push_back(outcome);
        if (outcome == "read") {
            break;
        }
    }
    ASSERT_EQ(outcomes.back(), "read");
    ASSERT_GE(outcomes.size(), 8u);
    // The last seven outcomes should be six addtkstr() failures, one for each token of "n 1 t 5 r
    // 0", followed by "read"; every outcome before them must be readtok()'s message.
    const std::size_t nodes_from = outcomes.size() - 7;
    for (std::size_t i = 0; i + 1 < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i], i < nodes_from ? from_readtok : from_addtkstr);
    }
}

} // namespace
