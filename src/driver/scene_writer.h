// The scene file: lighting header, model library, count line, object lines.
//
//   ambient 0.5 ... clfactors 1.0 1.0 1.0     six fixed lighting lines
//   <the model library, copied unchanged under the text-mode rules>
//   objects N                                 N = object lines that follow
//   118 z x y 0 0 0.000 1 0                   leading object line
//   model z x y 0 0 angle 1 0                 one per kept entry, with a
//   133 z+11.25 x y 0 0 angle 3 0             companion behind each model 99
//
// Coordinates are printed z first, with three decimals, as the double sums of
// the stored floats and the scene offsets. The file is written in text mode:
// every line end reaches it as CR LF.
#pragma once

#include "driver/library_text.h"
#include "driver/scene.h"
#include "scenefile/scene_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace driver {

// One object line behind the leading line: a kept entry of the scene list
// (kind 1), or the companion behind an entry of model 99 (kind 3): model 133,
// 11.25 higher, at the same place and angle. Values as they are printed: the
// sums of the stored floats and the scene offsets, in double.
struct object_line {
    std::int32_t model = 0;
    double z = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
    char kind = '1';
};

// The leading object line of `s`: model 118, 0.05 under the scene's
// offset, 480 scene units from it along x and y as the scene is turned
// (the orientation's multipliers), unturned.
object_line leading_line(const scene& s);

// Calls visit(line) for every object line of `s` behind the leading line, in
// the order the scene file lists them.
template <class Visit> void for_each_object_line(const scene& s, Visit&& visit) {
    const scene_list& list = s.list;
    const scene_offsets& off = s.offsets;
    const auto sum = [](float a, float b) {
        return static_cast<double>(a) + static_cast<double>(b);
    };
    for (std::size_t k = 0; k < static_cast<std::size_t>(list.kept); ++k) {
        const object_line line{list.model[k],
                               sum(list.z[k], off.z),
                               sum(list.x[k], off.x),
                               sum(list.y[k], off.y),
                               static_cast<double>(list.angle[k]),
                               '1'};
        visit(line);
        if (line.model == scenefile::model_with_companion) {
            visit(object_line{scenefile::companion_model, line.z + scenefile::companion_height,
                              line.x, line.y, line.angle, '3'});
        }
    }
}

// Appends `v` printed with exactly `decimals` digits after the point, as
// printf's "%1.<decimals>f" prints it.
void append_fixed(std::string& out, double v, int decimals);

// The lines that follow the model library: count line and object lines.
std::string object_lines(const scene& s);

// Writes the scene file `path`, the model library `library` copied into it
// (driver/library_text.h, whose messages end the run when it cannot be
// opened or read). Ends the run with "Could not open '<path>'\r\n" or
// "Could not write '<path>'\r\n" when the scene file cannot be opened or
// written.
void write_scene(const char* path, const scene& s, const char* library = model_library_path);

} // namespace driver
