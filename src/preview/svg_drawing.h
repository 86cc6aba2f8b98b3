// A scene drawn from above as a standalone SVG picture.
//
// What each model looks like comes from the scene's model library; this
// module knows only how to draw: outlines from above, shading by height, the
// grid, the legend, the start marker and the leading line.
#pragma once

#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"
#include "scenefile/scene_format.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The most outline points the picture's definitions may hold (below): some
// 25 MB of SVG. A picture that needs more is refused.
constexpr std::size_t max_outline_points = 2'000'000;

// The SVG document for `objects` (the first one is the leading object line)
// with the models of `library` (placeholders for the models it does not
// define, or for all when it is not ours), with `title` in front of the
// object count on its title line.
//
// Each model is drawn once for every shading its objects need, as a group in
// the document's <defs>, and every object line places one of them by
// reference. The group "m<model>-<k>" (k = 0, 1, ... in the order the
// shadings first occur in the file) holds one polygon per solid of the model,
// its outline from above in the model's frame (two triangles for a slope's
// top), filled with the solid's colour mixed with more white the higher its
// top stands in the scene (the object's z plus the solid's top: so objects of
// a model that stand at different heights may need different shadings); the
// solids from the lowest top to the highest, so that higher solids cover
// lower ones.
//
// The scene is drawn in a group whose transform flips the y axis, so that
// scene y points up the picture; inside it every object line is one element
//   <use class="obj m<model>" transform="translate(x y) rotate(degrees)"
//        href="#m<model>-<k>"/>
// (" lead" added to the class, and a dashed outline, for the leading line),
// x and y its position and degrees its angle, counter-clockwise, less whole
// turns (the remainder of the angle in radians divided by 2 pi, with its
// sign). Objects are drawn from the lowest highest point to the highest, in
// file order where they tie. The output depends only on the arguments: every
// number is written with at most three decimals and without an exponent.
//
// Size and time grow with the number of object lines plus the outline
// points of the groups in <defs>; a picture whose groups would hold more than
// max_outline_points points fails through platform::fail with
// "File '<scene_name>': the picture would need more than 2000000 outline
// points, the most scene2svg draws\r\n".
std::string draw_svg(const std::vector<scenefile::scene_object>& objects,
                     const scenefile::model_library& library, std::string_view title,
                     const std::string& scene_name);

// The most outline points a small picture (below) draws.
constexpr std::size_t max_small_outline_points = 10'000;

// A small picture of a few objects seen from above, such as the objects of
// one cell of a track, for a palette or a map of cells. `objects` stand
// around the origin (positions in scene units, x east, y north); each is
// drawn as draw_svg draws it: one polygon per solid of its model (the
// library's, or the placeholder), the model's outline from above at the
// object's place and angle, the solids from the lowest top to the highest,
// and the objects from the lowest highest point to the highest, in the order
// given where they tie. The shading is the same in every small picture:
// each solid's colour with more white mixed in the higher its top stands,
// in 20 levels from z 0 (none) to z 32 (the most, as in draw_svg), no less
// below and no more above. There is no title, legend, grid, start ring or
// id, so that many pictures can stand in one document:
//
//   <svg xmlns="http://www.w3.org/2000/svg" viewBox="X -Y W H" width="W" height="H">
//   <g transform="matrix(1 0 0 -1 0 0)">
//   <g transform="translate(x y) rotate(degrees)"><polygon points="..." fill="#rrggbb"/>...</g>
//   ...
//   </g>
//   </svg>
//
// The view box is the square of one cell (cell_size) centred on the origin,
// widened to every outline point: X, Y the west and north edges, W, H the
// width and height, with y pointing up the picture (north). Numbers are
// written as in draw_svg. A picture whose objects would need more than
// max_small_outline_points outline points fails through platform::fail with
// "A small picture would need more than 10000 outline points\r\n".
std::string draw_small_svg(const std::vector<scenefile::scene_object>& objects,
                           const scenefile::model_library& library);

} // namespace preview
