// The element descriptions: what each element code of an element list is as
// a piece of road, for the track editor. The converter does not read them;
// the element list (src/zuxlist) says what a code places, its description
// (src/elements.txt beside it) what that is: a family, the sides of its cell
// it joins and at which height, the way a start faces or a ramp rises, and a
// name that tells its direction.
//
// The format, one piece a line (docs/formats.md, "The element
// descriptions"):
//
//   CODE FAMILY joins SIDE[:HEIGHT]... [faces SIDE] [rises SIDE] : NAME
//
//   36 curve joins s e : curve joining the south and east sides
//   95 ramp joins s n:deck rises n : ramp rising to the north
//
// Words are separated by spaces or tabs; a line ends in LF or CR LF; a line
// whose first word starts with '#' is a comment and a line of blanks is
// nothing. CODE is an element code, 0 to 255, in decimal; FAMILY a word of
// the letters a to z and dashes, at most 32 of them; SIDE one of n, e, s and
// w; HEIGHT ground (when left out) or deck; NAME the rest of the line after
// the ':', its blanks at both ends dropped: 1 to 80 bytes, none of them a
// control character.
//
// Every fault ends the read through platform::fail with
//   "File '<file>', line <n>: <what>\r\n"
// where <what> is one of
//   "code expected, found '<word>'"
//   "element code <code> out of range"         (beyond 255)
//   "element code <code> described twice"      (on its second line)
//   "family expected"
//   "family '<word>' is not letters a to z and dashes, at most 32"
//   "'joins' expected"
//   "side '<word>' not recognized"             (not n, e, s or w)
//   "height '<word>' not recognized"           (not ground or deck)
//   "side '<side>' joined twice"
//   "side expected after '<faces or rises>'"
//   "'<faces or rises>' given twice"
//   "':' and a name expected"
//   "name expected"
//   "name longer than 80 bytes"
//   "control character in the name"
// and the words quoted are cut to their first 32 bytes. A file is read
// whole, at most 1048576 bytes (max_description_bytes), with the messages of
// platform::read_whole_file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pieces {

// The sides of a cell, in the order a quarter turn clockwise seen from
// above takes them: north (towards row 1), east (towards column 30), south,
// west.
enum class side { north, east, south, west };

enum class height { ground, deck };

// What one code is.
struct description {
    std::string family;
    // For each side (by its index in `side`), the height at which the piece
    // joins it, or nothing where it does not.
    std::array<std::optional<height>, 4> joins{};
    std::optional<side> faces; // a start's direction of travel
    std::optional<side> rises; // the side a ramp rises towards
    std::string name;
};

// The descriptions of a file, by element code; codes not described hold
// nothing.
struct descriptions {
    std::array<std::optional<description>, 256> by_code{};
};

constexpr std::size_t max_description_bytes = 1048576;

// Where the tools find the descriptions: beside the element list, relative
// to the working directory.
constexpr const char* descriptions_path = "src/elements.txt";

// The descriptions of `text`, named `file` in messages.
descriptions read_descriptions(std::string_view text, const std::string& file);

// The descriptions in the file `path` (named as given in messages).
descriptions load_descriptions(const char* path);

// "n", "e", "s" or "w".
const char* side_letter(side s);

} // namespace pieces
