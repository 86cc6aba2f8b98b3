// A model as the picture shows it from above: the patches its solids make,
// their heights, the hull of their outline, and the shadings its objects
// have needed so far. Internal to src/preview.
//
// Made once per model number a scene uses (from its library, or as a
// placeholder), and shared by every object of that number.
#pragma once

#include "preview/outline_hull.h"
#include "scenefile/model_library.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace preview {

// One filled polygon of a model, in the model's frame, with the height in the
// model's frame that shades it.
struct patch {
    std::vector<scenefile::point2> points;
    scenefile::colour col;
    double height = 0;
    std::string points_text; // the polygon's points attribute, "x,y x,y ..."
};

// What a model shows from above: each solid's outline at its top, a slope's
// top as its two triangles (south-west, south-east, north-east and
// south-west, north-east, north-west) at their mean heights; in the order
// they are drawn, lowest top first (solids of the same top in library order).
std::vector<patch> patches_of(const scenefile::model& m);

struct shown_model {
    scenefile::model m;
    std::vector<patch> patches;
    std::vector<double> heights; // the patches' heights, each once, rising
    std::size_t points = 0;      // in all patches
    double top = 0;              // the highest top of its solids
    int count = 0;               // objects

    // The shadings drawn so far: what tells them apart (shading_key), and the
    // group of each; and for every z met, its shading.
    std::map<std::vector<int>, int> shading_of_key;
    std::map<double, int> shading_of_z;

    explicit shown_model(scenefile::model shown);

    // The hull of all outline points, made when first asked for: after the
    // picture is known to be within its limits.
    const hull& outline();

  private:
    std::optional<hull> hull_;
};

} // namespace preview
