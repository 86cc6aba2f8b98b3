/*
 * Parses a track text into the bytes of a track file, and can also record where each code stands
 * in the text. The lexer hands out lines that hold tokens and walks their tokens without storing
 * them. The parser keeps up to 31 tokens of the current line and fills a 1801-byte buffer. It
 * reads the sections in a fixed order: header, optional size, element rows, optional unused,
 * terrain rows, optional tail. Every error throws text_fault, whose message is "File 'name', line
 * L, column C:" with 1-based counts.
 */
#include "tracktext/text_reader.h"

#include "numbers/decimal.h"
#include "platform/failure.h"
#include "track/track_map.h"
#include "tracktext/track_text.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tracktext {

namespace {

constexpr int grid = 30;
constexpr std::size_t whole_file = track::track_file_size; // 1801

} // namespace

namespace {

// Line and column are 1-based and 64-bit, so huge texts count without overflow; the column is a
// byte count.
struct token {
    std::string_view text;
    std::int64_t line = 0;
    std::int64_t column = 0;
};

bool is_blank(char ch) {
    // '\r' counts as blank, so the CR of a CR LF line end never becomes part of the last token.
    return ch == ' ' || ch == '\t' || ch == '\r';
}

// Hands out the text line by line; comments and lines without a token are
// passed over. The tokens of a line are walked, never all kept, so memory
// does not grow with the length of a line. Lines and columns are counted in
// 64 bits.
class lexer {
  public:
    explicit lexer(std::string_view text) : text_(text) {}

    // Moves to the next line that holds a token; false at the end of the text.
    bool next_line() {
        // Lines that are empty, all blank, or whose first non-blank byte is '#' are skipped, but
        // they still advance line_, so reported line numbers match the file.
        while (pos_ < text_.size()) {
            ++line_;
            std::size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) {
                end = text_.size();
            }
            current_ = text_.substr(pos_, end - pos_);
            line_start_ = pos_;
            // On an unterminated last line pos_ ends one past the text's size; next_line_start
            // clamps this back to the size.
            pos_ = end + 1;
            const std::size_t first = current_.find_first_not_of(" \t\r");
            if (first != std::string_view::npos && current_[first] != '#') {
                return true;
            }
        }
        return false;
    }

    // Calls `f` with every token of the current line in turn, as long as it
    // returns true.
    template <class F> void each_token(F&& f) const {
        std::size_t i = 0;
        // A '#' anywhere ends the line's tokens, so trailing comments are allowed and a token
        // never contains '#'.
        while (i < current_.size() && current_[i] != '#') {
            if (is_blank(current_[i])) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < current_.size() && !is_blank(current_[i]) && current_[i] != '#') {
                ++i;
            }
            if (!f(token{current_.substr(start, i - start), line_,
                         static_cast<std::int64_t>(start) + 1})) {
                return;
            }
        }
    }

    // Where the text ends: the line after a final line end, or just behind
    // the last byte of an unfinished last line.
    // Where the current line starts, and where the line after it starts (the
    // text's length after the last line).
    std::size_t line_start() const { return line_start_; }
    std::size_t next_line_start() const { return pos_ < text_.size() ? pos_ : text_.size(); }
    // Whether the current line ends in CR LF.
    bool crlf() const {
        // A last line with no '\n' after it does not count as CR LF, even when it ends in '\r'.
        return current_.ends_with('\r') && line_start_ + current_.size() < text_.size();
    }

    // Where `t`, a token of the current line, stands in the text.
    text_span span_of(const token& t) const {
        // Valid only because each token views into text_ itself: the pointer difference is the
        // token's offset in the whole text.
        return {static_cast<std::size_t>(t.text.data() - text_.data()), t.text.size()};
    }

    token end() const {
        std::int64_t line = 1;
        std::size_t last_start = 0;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                last_start = i + 1;
            }
        }
        return {{}, line, static_cast<std::int64_t>(text_.size() - last_start) + 1};
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_start_ = 0;
    std::int64_t line_ = 0;
    std::string_view current_;
};

// A token as a message quotes it: control bytes and bytes above 126 as \xNN,
// long tokens cut short.
std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 32;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a literal "\x41" in a token cannot be mistaken for an
        // escape. A 40-byte token shows its first 32 bytes and then "...".
        if (ch < 32 || ch > 126 || ch == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    if (text.size() > longest) {
        out += "...";
    }
    return out + "'";
}

bool all_digits(std::string_view text) {
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
    }
    // An empty view is not all digits.
    return !text.empty();
}

class parser {
  public:
    parser(std::string_view text, std::string_view name, bool places)
        : lex_(text), name_(name), places_(places) {
        if (places_) {
            // One span per byte offset of the first 1801. A span of length 0 marks a byte the text
            // does not name, such as offset 900 without an unused line.
            reading_.codes.resize(whole_file);
        }
    }

    text_reading parse() {
        header();
        // Both are taken right after the header, while the lexer still stands on the header line;
        // the next call moves it on.
        reading_.after_header = lex_.next_line_start();
        reading_.crlf = lex_.crlf();
        if (!next_line()) {
            fail_at_end("expected 'size' or 'elements'");
        }
        // line_[0] always exists: next_line only yields lines with at least one token.
        if (line_[0].text == "size") {
            size_line();
            need_line("expected 'elements'");
            section("elements", "expected 'elements'");
        } else {
            section("elements", "expected 'size' or 'elements'");
        }
        // `offset` maps (column, row) to the byte offset of that layer's cell.
        layer("element layer", track::element_offset);
        need_line("expected 'unused' or 'terrain'");
        if (line_[0].text == "unused") {
            unused_line();
            need_line("expected 'terrain'");
            section("terrain", "expected 'terrain'");
        } else {
            section("terrain", "expected 'unused' or 'terrain'");
        }
        // The start of the 'terrain' keyword line, taken before layer() moves the lexer past it. A
        // missing unused line is inserted here.
        reading_.terrain_line = lex_.line_start();
        layer("terrain layer", track::terrain_offset);
        // Anything after the terrain rows must open a tail section.
        if (next_line()) {
            section("tail", "expected 'tail' or the end of the file");
            tail();
        }
        // finish() runs before bytes_ is moved out, because it may still resize it.
        finish();
        reading_.bytes = std::move(bytes_);
        return std::move(reading_);
    }

  private:
    [[noreturn]] void fail_at(const token& where, const std::string& what) {
        // The thrown fault carries the formatted message and the numeric line and column, so
        // callers can report the position without parsing the text.
        throw text_fault{{platform::format("File '%.*s', line %lld, column %lld: %s\r\n",
                                           static_cast<int>(name_.size()), name_.data(),
                                           static_cast<long long>(where.line),
                                           static_cast<long long>(where.column), what.c_str())},
                         where.line,
                         where.column};
    }

    [[noreturn]] void fail_at_end(const std::string& what) {
        fail_at(lex_.end(), what + ", found the end of the file");
    }

    // Just behind the last token of the current line.
    token end_of_line() const {
        // Points just past the last token, where a missing value would have stood.
        return {{}, last_.line, last_.column + static_cast<std::int64_t>(last_.text.size())};
    }

    // The next line with a token: its first `kept` tokens in line_, their
    // number in all in count_ and the last one in last_.
    bool next_line() {
        if (!lex_.next_line()) {
            return false;
        }
        line_.clear();
        count_ = 0;
        // Only the first `kept` tokens are stored, but count_ counts them all, so a line of any
        // length can be judged for too many tokens in bounded memory.
        lex_.each_token([this](const token& t) {
            if (line_.size() < kept) {
                line_.push_back(t);
            }
            ++count_;
            last_ = t;
            return true;
        });
        return true;
    }

    void need_line(const std::string& what) {
        if (!next_line()) {
            fail_at_end(what);
        }
    }

    void no_more_on_line(std::size_t used) {
        if (count_ > used) {
            // line_[used] is present: count_ exceeds used, and used is at most 2, well below kept.
            fail_at(line_[used], "expected the end of the line, found " + quoted(line_[used].text));
        }
    }

    // A keyword that stands alone on its line.
    void section(std::string_view keyword, const std::string& what) {
        if (line_[0].text != keyword) {
            fail_at(line_[0], what + ", found " + quoted(line_[0].text));
        }
        no_more_on_line(1);
    }

    void header() {
        const std::string expected =
            "the header '" + std::string(format_name) + ' ' + std::to_string(format_version) + "'";
        if (!next_line()) {
            fail_at_end("expected " + expected);
        }
        if (line_[0].text != format_name) {
            fail_at(line_[0], "expected " + expected + ", found " + quoted(line_[0].text));
        }
        if (count_ < 2) {
            fail_at(end_of_line(), "expected the version " + std::to_string(format_version) +
                                       " after '" + std::string(format_name) +
                                       "', found the end of the line");
        }
        // Compared as text, so a version written with a leading zero is reported as unknown.
        if (line_[1].text != std::to_string(format_version)) {
            fail_at(line_[1], "unknown version " + quoted(line_[1].text) + ", expected " +
                                  std::to_string(format_version));
        }
        no_more_on_line(2);
    }

    void size_line() {
        if (count_ < 2) {
            fail_at(end_of_line(), "expected the file's length in bytes after 'size', found the "
                                   "end of the line");
        }
        const token& value = line_[1];
        constexpr std::uint64_t largest = max_track_bytes;
        std::uint64_t v = 0;
        // read_unsigned separates "not a number" from "too large", and each gets its own message.
        const numbers::reading r = numbers::read_unsigned(value.text, largest, v);
        if (r == numbers::reading::malformed) {
            fail_at(value, "expected the file's length in bytes, found " + quoted(value.text));
        }
        if (r == numbers::reading::out_of_range) {
            fail_at(value, "size " + quoted(value.text) + " too large, at most " +
                               std::to_string(largest));
        }
        no_more_on_line(2);
        size_ = static_cast<std::size_t>(v);
        size_given_ = true;
        size_token_ = value;
        if (places_) {
            reading_.size = lex_.span_of(value);
        }
    }

    // The code of `t`, stored at `offset`, which must read 255 when it lies
    // past the end of a short file.
    void code(const token& t, std::size_t offset) {
        std::uint64_t v = 0;
        const numbers::reading r = numbers::read_unsigned(t.text, 255, v);
        if (r == numbers::reading::malformed) {
            fail_at(t, "expected a code 0 to 255, found " + quoted(t.text));
        }
        if (r == numbers::reading::out_of_range) {
            fail_at(t, "code " + quoted(t.text) + " out of range, expected 0 to 255");
        }
        // With size 1000, a terrain code at offset 1219 must be 255, since a short file reads 255
        // there. Without a size line there is no such limit.
        if (size_given_ && offset >= size_ && v != 255) {
            fail_at(t, "code " + std::to_string(v) + " at offset " + std::to_string(offset) +
                           " lies past the end of the " + std::to_string(size_) +
                           "-byte file, where every code reads as 255");
        }
        // bytes_ already covers `offset`: it starts at 1801 bytes, and tail() grows it before
        // calling code().
        bytes_[offset] = static_cast<char>(v);
        // Tail offsets (1801 and up) get no span; only the fixed part of the file is mapped.
        if (places_ && offset < whole_file) {
            reading_.codes[offset] = lex_.span_of(t);
        }
    }

    void unused_line() {
        if (count_ < 2) {
            fail_at(end_of_line(), "expected the code of the byte at offset 900 after 'unused', "
                                   "found the end of the line");
        }
        code(line_[1], track::unused_offset);
        no_more_on_line(2);
    }

    template <class Offset> void layer(const char* layer_name, Offset offset) {
        for (int r = 1; r <= grid; ++r) {
            const std::string row = "row " + std::to_string(r) + " of the " + layer_name;
            if (!next_line()) {
                fail_at_end("expected " + row);
            }
            if (!all_digits(line_[0].text)) {
                fail_at(line_[0], "expected " + row + ", found " + quoted(line_[0].text));
            }
            const std::string count =
                row + " has " + std::to_string(count_) + " codes, expected 30";
            // With count_ above 30 the 31st token is line_[30], kept because kept is 31. The error
            // points at the first token too many.
            if (count_ > grid) {
                fail_at(line_[grid], count);
            }
            // The codes present are checked before the row is found short, so a bad code in a
            // short row is reported at that code.
            for (int c = 1; c <= static_cast<int>(count_); ++c) {
                code(line_[static_cast<std::size_t>(c - 1)], offset(c, r));
            }
            if (count_ < grid) {
                // A short row is reported just past its last token.
                fail_at(end_of_line(), count);
            }
        }
    }

    void tail() {
        // A tail is allowed without a size line; with one, the size must exceed 1801.
        if (size_given_ && size_ <= whole_file) {
            fail_at(line_[0],
                    "a tail needs a size above 1801, found size " + std::to_string(size_));
        }
        // Tail lines bypass next_line(), so their tokens go straight into bytes_ without being
        // stored in line_, whatever their number.
        while (lex_.next_line()) {
            lex_.each_token([this](const token& t) {
                // Both limits are checked before bytes_ grows, so the text can never add a byte
                // past the size line or past max_track_bytes.
                if (size_given_ && bytes_.size() >= size_) {
                    fail_at(t, "more tail codes than size " + std::to_string(size_) + " allows");
                }
                if (bytes_.size() >= max_track_bytes) {
                    fail_at(t, "more tail codes than a track file of at most " +
                                   std::to_string(max_track_bytes) + " bytes holds");
                }
                bytes_.push_back(0);
                code(t, bytes_.size() - 1);
                return true;
            });
        }
    }

    // Without a size line the bytes are 1801 plus any tail. With a size of 1801 or more the count
    // must match exactly. A smaller size cuts the buffer down: size 1000 keeps bytes 0 to 999, and
    // code() has already required 255 beyond that.
    void finish() {
        if (!size_given_) {
            return;
        }
        if (size_ >= whole_file && bytes_.size() != size_) {
            // Reached only with no tail or a tail too short: a tail needs a size above 1801 and
            // never outgrows it. So bytes_.size() is at least 1801, and the tail count cannot
            // underflow.
            fail_at(size_token_, "size " + std::to_string(size_) + ", but the text holds " +
                                     std::to_string(bytes_.size()) + " bytes (1801 and a tail of " +
                                     std::to_string(bytes_.size() - whole_file) + ")");
        }
        bytes_.resize(size_);
    }

    // A row has 30 codes: the 31st is the first one too many.
    static constexpr std::size_t kept = grid + 1;

    lexer lex_;
    std::string_view name_;
    bool places_;
    text_reading reading_;
    std::vector<token> line_;
    std::size_t count_ = 0;
    token last_;
    // Starts as 1801 zero bytes, so a byte the text never names, such as offset 900 without an
    // unused line, reads as 0.
    std::string bytes_ = std::string(whole_file, '\0');
    std::size_t size_ = 0;
    bool size_given_ = false;
    token size_token_;
};

} // namespace

// Each call builds a fresh parser, so no state carries over between texts.
text_reading read_track_text(std::string_view text, std::string_view name, bool places) {
    return parser(text, name, places).parse();
}

} // namespace tracktext
