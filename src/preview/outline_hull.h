// The convex hull of a model's outline seen from above, for the extent of
// its objects however they are turned. Internal to src/preview.
//
// The hull is made once per model, in O(n log n) for n outline points, and
// holds the points, counter-clockwise, that can stand farthest out in any
// direction. A caller finds the extent of a turned object from them alone:
// from all of them for a small hull, and for a large one from the point that
// `farthest` finds by a binary search over its edges' directions, with its
// two neighbours, which may lie as far out within rounding.
#pragma once

#include "scenefile/model_library.h"

#include <cstddef>
#include <vector>

namespace preview {

class hull {
  public:
    explicit hull(std::vector<scenefile::point2> points);

    const std::vector<scenefile::point2>& points() const { return v_; }

    // Whether every point is to be looked at (at most 16 of them).
    bool small() const { return v_.size() <= linear_scan; }

    // For a hull that is not small: the index of the point farthest in the
    // direction at `angle` (radians), the start of the first edge that turns
    // back against that direction.
    std::size_t farthest(double angle) const;

    // The neighbours of point i along the hull.
    std::size_t before(std::size_t i) const { return i == 0 ? v_.size() - 1 : i - 1; }
    std::size_t after(std::size_t i) const { return i + 1 == v_.size() ? 0 : i + 1; }

  private:
    static constexpr std::size_t linear_scan = 16;
    std::vector<scenefile::point2> v_;
    std::vector<double> edge_angle_; // rising
    std::vector<std::size_t> edge_start_;
};

} // namespace preview
