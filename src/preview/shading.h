// Shading by height: the higher a patch of the picture stands in the scene,
// the more white is mixed into its colour. Internal to src/preview.
//
// The scene's heights, from the lowest patch to the highest, are divided
// into levels 0 to `top_level`; a patch at level L is drawn with
// lightening_at_top * L / top_level of white mixed in. A scene whose patches
// lie within half a unit of each other is not shaded at all (level 0).
#pragma once

#include "preview/svg_text.h"

#include <vector>

namespace preview {

constexpr int top_level = 20;
constexpr double lightening_at_top = 0.4;

// The height levels of one scene.
struct levels {
    bool shaded = false;
    double low = 0, high = 0; // the lowest and highest patch

    // The level of height z: rounded (z - low) / (high - low) * top_level,
    // never lower for a higher z; 0 when the scene is not shaded.
    int of(double z) const;
};

// `c` with white mixed in for `level`, each component rounded.
rgb lighter(rgb c, int level);

// What the shading of an object at height z depends on, for a model whose
// patches stand at `heights` (rising, each once) above it: for each level L
// from 1 to top_level, how many of the heights h lie below L at z (the level
// of z + h less than L). Two objects with the same key have every patch at
// the same level. Each count is one binary search.
std::vector<int> shading_key(const std::vector<double>& heights, double z, const levels& lv);

} // namespace preview
