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

} // namespace preview
