// Lines, fields and numbers of scene-file text, shared by the scene reader and
// the model library parser. Internal to src/scenefile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scenefile::text {

struct line_span {
    std::string_view text; // without its LF and without a CR just before it
    int number = 0;        // line number in the file
    bool ended = false;    // whether a LF followed it
};

// The lines of `text`, the first numbered `first_number`. A text that does
// not end in a LF has a last line without a line end; an empty text has no
// lines.
std::vector<line_span> split_lines(std::string_view text, int first_number);

// The fields of a line, separated by blanks and tabs.
std::vector<std::string_view> fields_of(std::string_view line);

// The same fields without allocating: the first `room` go to `out`; the
// result is the number of fields the line has (which may exceed `room`).
std::size_t split_fields(std::string_view line, std::string_view* out, std::size_t room);

// A whole decimal integer, the whole field.
bool whole_int(std::string_view field, int& out);

// A decimal number (fixed or scientific notation), the whole field, finite
// and at most max_magnitude in size; the double nearest to the decimal value
// (the common form of scene files, up to 15 digits with at most three
// decimals, is read directly, to the same double).
constexpr double max_magnitude = 1e9;
bool whole_number(std::string_view field, double& out);

// The line as it is quoted in a message: control characters shown as '?' and
// a long line cut short after 80 characters.
std::string quoted(std::string_view line);

} // namespace scenefile::text
