// Our model library format, parsed into plain data, and the solids it
// describes as geometry.
//
// The format is defined in docs/formats.md: comment lines beginning with '#',
// empty lines, "models N", then N blocks "model NUMBER NAME" ... "end" of
// "colour R G B", "box", "slope" and "arc" lines. Everything a tool shows of
// a model (its name, its shapes, their colours) comes from here; no tool
// knows any model of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scenefile/scene_file.h"

namespace scenefile {

// A solid's colour, sRGB 0..255 each; black where a program makes a solid
// without setting one. A library always sets it: the parser refuses a solid
// before its model's first "colour" line.
struct colour {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Shapes in scene units in the model's own frame: origin at the object's
// position, x east, y north, z up.
struct box_shape { // "box x0 y0 z0 x1 y1 z1"
    double x0, y0, z0, x1, y1, z1;
};
struct slope_shape { // "slope x0 y0 x1 y1 zb zsw zse znw zne"
    double x0, y0, x1, y1, zb, zsw, zse, znw, zne;
};
struct arc_shape { // "arc cx cy r0 r1 a0 a1 z0 z1", angles in degrees
    double cx, cy, r0, r1, a0, a1, z0, z1;
};
// The parser refuses a slope with x0 > x1 or y0 > y1 or a corner below zb,
// and an arc with r0 < 0, r0 > r1 or more than 360 degrees between a0 and
// a1. The geometry below takes a box's corners, an arc's angles and an
// arc's heights in either order: a1 < a0 is the same arc as a0 < a1.

struct solid {
    colour col;
    std::variant<box_shape, slope_shape, arc_shape> shape;
    std::int64_t line = 0; // line number in the scene file (0 for placeholders)
};

// The longest model name a library may give: every tool shows names whole
// (the legend of scene2svg, the mesh and node names of scene2gltf), so a name
// must stay short whatever the library is.
constexpr std::size_t max_name_length = 64;

struct model {
    int number = 0;
    std::string name;
    std::vector<solid> solids;
};

struct model_library {
    // True when the text is in our format (its first line that is neither a
    // comment nor empty is "models N"); a library that is not ours is kept
    // as text only and every object is shown as a placeholder.
    bool ours = false;
    std::map<int, model> models;
};

// Parses the library text of a scene file (scene::library, whose first line
// is line `first_line` of the file `scene_name`). A library that is not ours
// is no error. One that is ours but malformed fails through platform::fail
// with "File '<scene_name>', line L: <what was expected>\r\n". A number beyond
// its limit gets "number '<field>' out of range, numbers are at most 10^10
// in size" ("whole number '<field>' out of range, whole numbers are
// -2147483648 to 2147483647" for model numbers and N), a name longer than
// max_name_length "model name longer than 64 characters", and a message that
// quotes the library's last line when it has no line end (so that it runs
// into the count line in the scene file) adds " (the library's last line,
// which runs into the count line for want of a line end)". Time and memory
// grow with the text's length alone.
model_library parse_library(std::string_view text, const std::string& scene_name,
                            std::int64_t first_line);

// The stand-in for a model number the library does not define (or for every
// model number when the library is not ours), named "placeholder": a flat
// tile of one cell (a box of 32 by 32 scene units centred on the origin, from
// z 0 to 1) in a colour that depends on the number only: with h the number
// times 2654435761 modulo 2^32, red, green and blue are 64 + (h >> 24) % 160,
// 64 + (h >> 16) % 160 and 64 + (h >> 8) % 160.
model placeholder(int number);

// The model that shows objects of model number `number`: the library's, or
// the placeholder.
model model_for(const model_library& library, int number);

// The note lines (each ending in CR LF) that a tool prints on standard
// output for `objects` under `library`:
//   a library that is not ours:
//     "Note: the model library in '<scene_name>' is not ours; every object is
//      shown as a placeholder\r\n"
//   model numbers the library does not define, each once, in ascending order:
//     "Note: '<scene_name>' uses models its library does not define, shown as
//      placeholders: 42, 77\r\n"
//   the first max_named_models of them when there are more, and the count of
//   the others:
//     "...: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 599990 more\r\n"
// (each one line); nothing when every object's model is defined.
constexpr std::size_t max_named_models = 10;
std::vector<std::string> notes(const model_library& library,
                               const std::vector<scene_object>& objects,
                               const std::string& scene_name);

// ---- Geometry ------------------------------------------------------------

struct point3 {
    double x = 0, y = 0, z = 0;
};
struct point2 {
    double x = 0, y = 0;
};

// One plane face of a solid's surface: three or four corners, counter-
// clockwise seen from outside the solid (so the outward normal follows from
// the right-hand rule), no corner twice. Faces of zero area (less than 1e-9
// square units) are left out.
using face = std::vector<point3>;

// Arcs are divided into equal steps of at most 15 degrees:
// max(1, ceil(|a1 - a0| / 15)) steps.
int arc_steps(const arc_shape& arc);

// The closed surface of a solid in the model's frame.
//   box:   six rectangles.
//   slope: four upright sides from zb to the corner heights, the bottom at zb,
//          and the top as two triangles split along the south-west to
//          north-east diagonal.
//   arc:   per step a top and a bottom quadrilateral, an outer and an inner
//          wall, and the two end caps (none for a whole turn); the corners
//          lie exactly on the circles of radius r0 and r1 at the angles
//          lo + k * (hi - lo) / steps, k = 0 .. steps, lo and hi the smaller
//          and the larger of a0 and a1 (exact cosines and sines at multiples
//          of 90 degrees). With r0 = 0 the inner wall has no area and each
//          step's top and bottom are triangles.
std::vector<face> faces_of(const solid& s);

// The outline of a solid seen from above, counter-clockwise, in the model's
// frame: a rectangle for box and slope, from its south-west corner (sw, se,
// ne, nw); for an arc the outer circle's points from lo to hi, then the
// inner circle's from hi back to lo (one point, the centre, when r0 is 0),
// with the same points as faces_of.
std::vector<point2> footprint(const solid& s);

// A point of the model's frame placed in the scene by the object: turned
// counter-clockwise (seen from above) by the object's angle about the
// origin, then moved by (x, y, z).
point2 placed(point2 p, const scene_object& o);
point3 placed(point3 p, const scene_object& o);

// The lowest and highest z of a solid.
double bottom_of(const solid& s);
double top_of(const solid& s);

} // namespace scenefile
