/*
 * Maps heights to shading levels, mixes white into colours by level, and builds the key that lets
 * objects of one model share a shading.
 */
#include "preview/shading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace preview {

int levels::of(double z) const {
    if (!shaded) {
        return 0;
    }
    // Low 0, high 10, z 2.5 gives lround(0.25 * 20) = 5.
    return static_cast<int>(std::lround((z - low) / (high - low) * top_level));
}

rgb lighter(rgb c, int level) {
    // At top_level t is 0.4, so a component of 0 becomes 102.
    const double t = lightening_at_top * level / top_level;
    auto mix = [t](int v) { return static_cast<int>(std::lround(v + (255 - v) * t)); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

std::vector<int> shading_key(const std::vector<double>& heights, double z, const levels& lv) {
    std::vector<int> key(top_level, 0);
    if (heights.empty() || !lv.shaded) {
        return key;
    }
    // The levels rise with the heights.
    const int lowest = lv.of(z + heights.front());
    const int highest = lv.of(z + heights.back());
    for (int level = 1; level <= top_level; ++level) {
        int below = 0;
        // Above the highest height's level every height counts, and at or below the lowest none
        // does. The binary search between them relies on levels rising with the sorted heights.
        if (level > highest) {
            below = static_cast<int>(heights.size());
        } else if (level > lowest) {
            below = static_cast<int>(
                std::partition_point(heights.begin(), heights.end(),
                                     [&](double h) { return lv.of(z + h) < level; }) -
                heights.begin());
        }
        key[static_cast<std::size_t>(level - 1)] = below;
    }
    return key;
}

} // namespace preview
