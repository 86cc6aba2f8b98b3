// Lines, fields and numbers of scene-file text, shared by the scene reader and
// the model library parser. Internal to src/scenefile.
#pragma once

#include "numbers/decimal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scenefile::text {

struct line_span {
    std::string_view text;   // without its LF and without a CR just before it
    std::int64_t number = 0; // line number in the file
    bool ended = false;      // whether a LF followed it
};

// The lines of a text one after the other, without keeping them: memory does
// not grow with the number of lines. A text that does not end in a LF has a
// last line without a line end; an empty text has no lines.
class line_reader {
  public:
    // `text`'s first line is numbered `first_number`.
    line_reader(std::string_view text, std::int64_t first_number)
        : text_(text), number_(first_number) {}

    // The next line; false after the last one.
    bool next(line_span& out);

    // Where the next line starts in the text.
    std::size_t offset() const { return pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t number_;
};

// Where the last byte `byte` of text[0, end) is, or std::string_view::npos
// where it has none: for searching a text from its end, eight bytes at a
// time.
std::size_t last_byte(std::string_view text, std::size_t end, char byte);

// How many line feeds `text` holds, counted eight bytes at a time.
std::size_t count_line_feeds(std::string_view text);

// The fields of a line, separated by blanks and tabs: the first `room` go to
// `out`; the result is the number of fields the line has (which may exceed
// `room`). Allocates nothing.
std::size_t split_fields(std::string_view line, std::string_view* out, std::size_t room);

// What a field is as a number: numbers::reading (ok, malformed,
// out_of_range).
using number_status = numbers::reading;

// A whole decimal integer, the whole field, within the range of int.
number_status whole_int(std::string_view field, int& out);

// A decimal number (fixed or scientific notation, numbers::read_decimal), the
// whole field, finite and at most max_magnitude in size. A decimal number
// beyond the limit, or beyond what a double holds, is out of range.
//
// The limit takes every number that trk2scene can write: its angles are a
// 32-bit count of quarter turns times pi/2 (at most 2^31 * pi/2, less than
// 3.38e9 in size) plus at most one and three quarter turns for the start
// element; its coordinates stay within a few thousand.
constexpr double max_magnitude = 1e10;

// The limit as messages name it.
constexpr const char* max_magnitude_text = "10^10";
number_status whole_number(std::string_view field, double& out);

// The text of a message about a field that is a number out of range:
//   "number '<field>' out of range, numbers are at most 10^10 in size"
//   "whole number '<field>' out of range, whole numbers are -2147483648 to
//    2147483647"
// the field quoted as below.
std::string out_of_range(std::string_view field, bool whole);

// The line as it is quoted in a message: control characters and bytes of
// 0x80 and above shown as '?', and a long line cut short after 80
// characters.
std::string quoted(std::string_view line);

} // namespace scenefile::text
