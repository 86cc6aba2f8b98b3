// The common object line of a scene file, read the short way: in one pass,
// straight from the text, without finding the line's end first. The scene
// reader (scene_file.h) tries it on every object line and reads any line it
// does not take the general way, which gives the same values and the
// messages; so this way must take only lines that the general way reads
// alike, and should take every common one.
//
// A line it takes: nine fields of the short form (numbers::scan_short_decimal:
// an optional '-', digits, and an optional '.' with digits), the first (the
// model) and the eighth (the kind) whole numbers, the decimal ones at most
// text::max_magnitude in size; blanks and tabs before, between and behind
// the fields, any number of them; then LF or CR LF.
#pragma once

#include "scenefile/scene_file.h"

namespace scenefile {

// Reads the line that starts at `p` (before `end`) into `out`'s model, z, x,
// y, angle and kind, and returns where the next line starts; nullptr for
// any other line, `out` then in any state.
const char* read_plain_object_line(const char* p, const char* end, scene_object& out);

} // namespace scenefile
