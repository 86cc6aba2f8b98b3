/*
 * Parses element-description text line by line into a table of 256 optional descriptions, indexed
 * by element code. Each line that is neither blank nor a comment is split at its name mark. The
 * words before the mark go to a line_reader, which the read_ functions consume in a fixed order
 * (code, family, joins, directions), after which no word may remain. The text after the mark
 * becomes the name. Every fault goes through line_reader::fault and platform::fail with the file
 * and line number, so the first bad line ends the whole read.
 */
#include "pieces/descriptions.h"

#include "platform/failure.h"
#include "platform/whole_file.h"

#include <vector>

namespace pieces {
namespace {

// Limits on a family's length, on a name's length in bytes, and on how much of an offending word a
// message quotes.
constexpr std::size_t max_family = 32;
constexpr std::size_t max_name = 80;
constexpr std::size_t max_quoted = 32;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits on runs of spaces and tabs only, so leading, trailing or repeated blanks make no empty
// words; the views point into `s`, which must outlive them.
std::vector<std::string_view> words_of(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !blank(s[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(s.substr(start, i - start));
        }
    }
    return words;
}

// One line's reader: its words in turn, and its faults.
class line_reader {
  public:
    line_reader(const std::string& file, std::size_t number, std::string_view body)
        : file_(file), number_(number), words_(words_of(body)) {}

    [[noreturn]] void fault(const std::string& what) const {
        platform::fail(
            platform::format("File '%s', line %zu: %s\r\n", file_.c_str(), number_, what.c_str()));
    }

    bool done() const { return next_ == words_.size(); }
    // Past the last word, peek and take give an empty view instead of failing, so callers test for
    // an empty word rather than for the end.
    std::string_view peek() const { return done() ? std::string_view() : words_[next_]; }
    std::string_view take() { return done() ? std::string_view() : words_[next_++]; }

  private:
    // A reference: the reader must not outlive the string passed to it.
    const std::string& file_;
    std::size_t number_;
    std::vector<std::string_view> words_;
    std::size_t next_ = 0;
};

std::string quoted(std::string_view word) {
    std::string text(1, '\'');
    text.append(word.substr(0, max_quoted));
    text += '\'';
    return text;
}

int read_code(line_reader& in) {
    const std::string_view word = in.take();
    // An empty word (the line ends before any code) counts as not digits, so it faults as code
    // expected, found ''.
    bool digits = !word.empty();
    for (char c : word) {
        digits = digits && c >= '0' && c <= '9';
    }
    if (!digits) {
        in.fault("code expected, found " + quoted(word));
    }
    // Leading zeros are dropped before the range check, so '000255' reads as 255 while '0256'
    // fails; an all-zero word such as '00' has no significant digit and reads as 0.
    std::size_t first = word.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view("0") : word.substr(first);
    // Testing for more than three digits first keeps std::stoi from ever seeing a number too large
    // for an int.
    if (significant.size() > 3 || std::stoi(std::string(significant)) > 255) {
        in.fault("element code " + std::string(significant.substr(0, max_quoted)) +
                 " out of range");
    }
    return std::stoi(std::string(significant));
}

std::string read_family(line_reader& in) {
    const std::string_view word = in.take();
    if (word.empty()) {
        in.fault("family expected");
    }
    // A word over 32 bytes is refused even if every character is allowed; uppercase letters and
    // digits are refused too.
    bool letters = word.size() <= max_family;
    for (char c : word) {
        letters = letters && ((c >= 'a' && c <= 'z') || c == '-');
    }
    if (!letters) {
        in.fault("family " + quoted(word) + " is not letters a to z and dashes, at most 32");
    }
    return std::string(word);
}

std::optional<side> side_named(std::string_view word) {
    if (word == "n") {
        return side::north;
    }
    if (word == "e") {
        return side::east;
    }
    if (word == "s") {
        return side::south;
    }
    if (word == "w") {
        return side::west;
    }
    return std::nullopt;
}

// The words that end a list of joined sides; the empty word stands for the end of the words before
// the name.
bool keyword(std::string_view word) {
    return word == "faces" || word == "rises" || word.empty();
}

// Where the name of a line starts: at its first ':' that stands after a
// blank (a side's height is written with a ':' inside its word).
std::size_t name_mark(std::string_view line) {
    // Starts at 1 because the ':' needs a byte before it. In '95 ramp joins s n:deck rises n :
    // ramp', the ':' of 'n:deck' follows 'n' and is passed over, and the mark is the ':' after the
    // blank.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ':' && blank(line[i - 1])) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The list may be empty ('joins' followed directly by faces, rises or the name). 'n' and
// 'n:ground' both give ground; 'n:' faults with height '', and 'n:deck:x' faults with height
// 'deck:x'.
void read_joins(line_reader& in, description& d) {
    if (in.take() != "joins") {
        in.fault("'joins' expected");
    }
    while (!keyword(in.peek())) {
        const std::string_view word = in.take();
        const std::size_t colon = word.find(':');
        const std::string_view letter = word.substr(0, colon);
        const std::optional<side> s = side_named(letter);
        if (!s) {
            in.fault("side " + quoted(letter) + " not recognized");
        }
        height h = height::ground;
        if (colon != std::string_view::npos) {
            const std::string_view at = word.substr(colon + 1);
            if (at == "deck") {
                h = height::deck;
            } else if (at != "ground") {
                in.fault("height " + quoted(at) + " not recognized");
            }
        }
        // Sides are indexed by their enum value, the same order side_letter uses.
        std::optional<height>& joined = d.joins[static_cast<std::size_t>(*s)];
        if (joined) {
            in.fault("side '" + std::string(letter) + "' joined twice");
        }
        joined = h;
    }
}

void read_directions(line_reader& in, description& d) {
    // faces and rises may come in either order, each at most once; any other word after them is
    // left for read_descriptions, which reports it as a missing ':' and name.
    while (in.peek() == "faces" || in.peek() == "rises") {
        const std::string word(in.take());
        std::optional<side>& direction = word == "faces" ? d.faces : d.rises;
        if (direction) {
            in.fault("'" + word + "' given twice");
        }
        // Peeked before it is taken: at the end of the words the empty view names no side, and the
        // fault names the keyword.
        direction = side_named(in.peek());
        if (!direction) {
            in.fault("side expected after '" + word + "'");
        }
        in.take();
    }
}

std::string read_name(line_reader& in, std::string_view rest) {
    // `rest` starts at the name mark itself, or is empty when the line has none.
    if (rest.empty() || rest.front() != ':') {
        in.fault("':' and a name expected");
    }
    const std::string_view name = trimmed(rest.substr(1));
    if (name.empty()) {
        in.fault("name expected");
    }
    if (name.size() > max_name) {
        in.fault("name longer than 80 bytes");
    }
    // A tab inside the name is a control character and faults, though the blanks at its ends were
    // trimmed first; bytes from 0x80 up pass, so UTF-8 names are kept.
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            in.fault("control character in the name");
        }
    }
    return std::string(name);
}

} // namespace

const char* side_letter(side s) {
    static const char* const letters[] = {"n", "e", "s", "w"};
    // Indexes by the enum value, so the array must stay in the order of `side`.
    return letters[static_cast<std::size_t>(s)];
}

descriptions read_descriptions(std::string_view text, const std::string& file) {
    descriptions all;
    std::size_t number = 0;
    // Every line, blank and comment lines included, counts toward `number`, so messages give the
    // line as an editor shows it. A last line without LF is taken whole, and a text that ends in
    // LF gets no extra empty line.
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only one CR before the LF is dropped, which handles CR LF endings.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        // The name may hold any word: the words are read up to the ':'.
        const std::size_t colon = name_mark(content);
        line_reader in(file, number, content.substr(0, colon));
        description d;
        const int code = read_code(in);
        // read_family and read_name return owned strings, so the table keeps nothing that points
        // into `text`.
        d.family = read_family(in);
        read_joins(in, d);
        read_directions(in, d);
        // Words left after the directions, such as a second 'joins', are reported as a missing
        // name.
        if (!in.done()) {
            in.fault("':' and a name expected");
        }
        d.name = read_name(in, colon == std::string_view::npos ? std::string_view()
                                                               : content.substr(colon));
        // read_code keeps `code` between 0 and 255, so it indexes the 256 slots directly. A
        // duplicate is caught only after its line passes every other check, so a second line with
        // a bad name reports the name instead.
        std::optional<description>& slot = all.by_code[static_cast<std::size_t>(code)];
        if (slot) {
            in.fault("element code " + std::to_string(code) + " described twice");
        }
        slot = std::move(d);
    }
    return all;
}

descriptions load_descriptions(const char* path) {
    // `path` becomes the string used in messages; the byte limit and the label are handed to
    // read_whole_file.
    return read_descriptions(
        platform::read_whole_file(path, {max_description_bytes, "element descriptions"}), path);
}

} // namespace pieces
