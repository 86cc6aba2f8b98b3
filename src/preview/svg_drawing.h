// A scene drawn from above as a standalone SVG picture.
//
// What each model looks like comes from the scene's model library; this
// module knows only how to draw: outlines from above, shading by height, the
// grid, the legend, the start marker and the leading line.
#pragma once

#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace preview {

// One cell of the track grid in scene units.
constexpr double cell_size = 32.0;

// The scene format's own start element, which the converter places the scene
// around: the model number whose objects the drawing rings in red.
constexpr int start_model = 8;

// The SVG document for `objects` (the first one is the leading object line)
// with the models of `library` (placeholders for the models it does not
// define, or for all when it is not ours), with `title` in front of the
// object count on its title line.
//
// The scene is drawn in a group whose transform flips the y axis, so that
// scene y points up the picture; inside it every object line is one group
// of class "obj m<model>" (" lead" added for the leading line) with the
// transform "translate(x y) rotate(degrees)", x and y its position and
// degrees its angle, counter-clockwise. The group holds one polygon per
// solid of the model, its outline from above in the model's frame (two
// triangles for a slope's top), filled with the solid's colour mixed with
// more white the higher its top stands in the scene. Objects are drawn from
// the lowest highest point to the highest, in file order where they tie, and
// within an object its solids from the lowest top to the highest, so that
// higher solids cover lower ones. The output depends only on the arguments:
// every number is written with at most three decimals and without an
// exponent.
std::string draw_svg(const std::vector<scenefile::scene_object>& objects,
                     const scenefile::model_library& library, std::string_view title);

} // namespace preview
