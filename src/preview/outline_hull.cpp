/*
 * Builds the convex hull of a model's outline points with the monotone chain, counter-clockwise.
 * For a hull above the linear-scan limit it also builds a table of edge directions sorted by
 * angle, each with its starting point. With that table, farthest finds the point standing out most
 * in a direction by one binary search.
 */
#include "preview/outline_hull.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace preview {

namespace {

using scenefile::point2;

constexpr double two_pi = 2 * std::numbers::pi;

double cross(point2 o, point2 a, point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain: the lower hull, then the upper; counter-clockwise.
std::vector<point2> convex_hull(std::vector<point2> points) {
    std::sort(points.begin(), points.end(),
              [](point2 a, point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end(),
                             [](point2 a, point2 b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    // With fewer than three distinct points, the sorted points are returned as the hull.
    if (points.size() < 3) {
        return points;
    }
    std::vector<point2> h(2 * points.size());
    std::size_t k = 0;
    for (const point2 p : points) {
        // A cross product of zero also pops, so points lying on an edge are dropped and only
        // corners remain.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) {
            --k;
        }
        h[k++] = p;
    }
    const std::size_t lower = k + 1;
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (k >= lower && cross(h[k - 2], h[k - 1], points[i]) <= 0) {
            --k;
        }
        h[k++] = points[i];
    }
    // The upper chain ends on points[0] again, which h[0] already holds.
    h.resize(k - 1);
    return h;
}

} // namespace

hull::hull(std::vector<point2> points) : v_(convex_hull(std::move(points))) {
    if (small()) {
        return;
    }
    // Edge directions, counter-clockwise, rising from the lowest.
    const std::size_t n = v_.size();
    std::vector<std::pair<double, std::size_t>> edges;
    for (std::size_t i = 0; i < n; ++i) {
        const point2 a = v_[i], b = v_[(i + 1) % n];
        edges.emplace_back(std::atan2(b.y - a.y, b.x - a.x), i);
    }
    std::sort(edges.begin(), edges.end());
    for (const auto& [angle, start] : edges) {
        edge_angle_.push_back(angle);
        edge_start_.push_back(start);
    }
}

std::size_t hull::farthest(double angle) const {
    double turned = angle + std::numbers::pi / 2;
    // The hull's extreme point in direction a starts the first edge heading at a + pi/2 or beyond,
    // brought into atan2's range. For angle 0 (east), turned is pi/2: the first edge heading north
    // or further left starts at the east-most point.
    turned -= two_pi * std::floor((turned + std::numbers::pi) / two_pi); // into [-pi, pi)
    const std::size_t i = static_cast<std::size_t>(
        std::lower_bound(edge_angle_.begin(), edge_angle_.end(), turned) - edge_angle_.begin());
    // Past every edge angle, the search wraps to the edge of lowest angle.
    return edge_start_[i == edge_start_.size() ? 0 : i];
}

} // namespace preview
