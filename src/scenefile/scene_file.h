// A whole scene file as trk2scene writes it, read back into plain data.
//
// The file is text; every line ends in CR LF or LF (the two may be mixed).
// It holds, in this order: the six lighting lines, the model library text,
// the count line "objects N" (joined to the library's last line when the
// library has no final line end) and exactly N object lines. The count line
// is found from the end of the file: it is the last line whose text ends in
// "objects " and a run of digits.
//
// This module knows scene files only: nothing of tracks, element lists or
// the converter that writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scenefile {

// The largest scene file the tools read, 16 MiB: some seventy times the
// largest scene trk2scene writes with a library of a few kilobytes (at most
// 4502 object lines), and small enough that everything a tool makes of it
// stays within a few hundred megabytes.
constexpr std::size_t max_scene_bytes = std::size_t{16} << 20;

// The lighting header, one field per line, values as written.
struct lighting {
    double ambient = 0;        // "ambient A"
    double headlight = 0;      // "headlight H"
    double directional = 0;    // "directional D"
    double lightdir[3] = {};   // "lightdir X Y Z"
    double background[3] = {}; // "background R G B"
    double clfactors[3] = {};  // "clfactors R G B"
};

// One object line "model z x y 0 0 angle kind 0": z is the height, x and y
// the position in scene units (x east, y north), the angle in radians,
// counter-clockwise seen from above.
struct scene_object {
    int model = 0;
    double z = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
    int kind = 0;
    std::int64_t line = 0; // line number in the scene file, from 1
};

struct scene {
    lighting light;
    // The model library as it stands in the scene file between the lighting
    // header and the count line, line ends as in the file; when the count
    // line is joined to the library's last line, that line's text in front of
    // "objects" is the library's last line (without a line end).
    std::string library;
    std::int64_t library_line = 0;     // line number of the library's first line in the file
    std::vector<scene_object> objects; // in file order; the first is the leading line
};

// Reads the scene file text `text`; `name` is the file's name for messages.
// Anything that is not a scene file fails through platform::fail with
// "File '<name>', line L: <what was expected>\r\n" (or "File '<name>': ..."
// where no line is at hand). Numbers are at most 10^10 in size (every angle
// and coordinate trk2scene writes is smaller), whole numbers within int; one
// beyond gets "number '<field>' out of range, numbers are at most 10^10 in
// size" (or the whole-number form of model_library.h). A count that does not
// match the lines behind it says how many of those are empty; a text whose
// lines end in a carriage return alone is named as such. Time and memory
// grow with the text's length alone: the lines are walked, not kept.
scene read_scene(std::string_view text, const std::string& name);

} // namespace scenefile
