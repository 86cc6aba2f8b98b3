// The geometry of the library's solids: their closed surfaces and their
// outlines seen from above.
#include "numbers/trig.h"
#include "scenefile/model_library.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scenefile {

namespace {

constexpr double step_degrees = 15;
constexpr double full_turn = 360;
// Faces with less area than this (in square scene units) are left out.
constexpr double least_area = 1e-9;

// Cosine and sine of an angle in degrees, exact at every multiple of 90
// degrees so that the corners of quarter arcs sit exactly on the axes.
void direction(double degrees, double& c, double& s) {
    const numbers::cos_sin turn = numbers::cos_and_sin_of_degrees(degrees);
    c = turn.cos;
    s = turn.sin;
}

// The arc with its angles, radii and heights in ascending order.
struct arc_span {
    double cx, cy, r0, r1, lo, hi, z0, z1;
    int steps;
};

arc_span span_of(const arc_shape& a) {
    return {a.cx,
            a.cy,
            std::min(a.r0, a.r1),
            std::max(a.r0, a.r1),
            std::min(a.a0, a.a1),
            std::max(a.a0, a.a1),
            std::min(a.z0, a.z1),
            std::max(a.z0, a.z1),
            arc_steps(a)};
}

// The angle of the k-th corner of the arc, from lo (k = 0) to hi (k = steps).
double corner_angle(const arc_span& a, int k) {
    return k == a.steps ? a.hi : a.lo + k * (a.hi - a.lo) / a.steps;
}

point2 on_circle(const arc_span& a, double radius, int k) {
    double c = 0, s = 0;
    direction(corner_angle(a, k), c, s);
    return {a.cx + radius * c, a.cy + radius * s};
}

// The corners of a box or a slope's rectangle, counter-clockwise from the
// south-west corner: sw, se, ne, nw.
struct rectangle {
    point2 sw, se, ne, nw;
};

rectangle rectangle_of(double x0, double y0, double x1, double y1) {
    const double w = std::min(x0, x1), e = std::max(x0, x1);
    const double s = std::min(y0, y1), n = std::max(y0, y1);
    return {{w, s}, {e, s}, {e, n}, {w, n}};
}

point3 at(point2 p, double z) {
    return {p.x, p.y, z};
}

bool same(const point3& a, const point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Adds the face without repeated corners, unless it has no area.
void add(std::vector<face>& faces, face f) {
    face kept;
    for (const point3& p : f) {
        if (kept.empty() || !same(kept.back(), p)) {
            kept.push_back(p);
        }
    }
    while (kept.size() > 1 && same(kept.front(), kept.back())) {
        kept.pop_back();
    }
    if (kept.size() < 3) {
        return;
    }
    // Newell's normal: its length is twice the area.
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const point3& p = kept[i];
        const point3& q = kept[(i + 1) % kept.size()];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    if (std::sqrt(nx * nx + ny * ny + nz * nz) / 2 < least_area) {
        return;
    }
    faces.push_back(std::move(kept));
}

// The upright wall under the footprint edge from p to q (the solid lies to
// its left seen from above), from the bottom heights to the top heights.
void add_wall(std::vector<face>& faces, point2 p, point2 q, double bottom_p, double bottom_q,
              double top_p, double top_q) {
    add(faces, {at(p, bottom_p), at(q, bottom_q), at(q, top_q), at(p, top_p)});
}

void box_faces(std::vector<face>& faces, const box_shape& b) {
    const rectangle r = rectangle_of(b.x0, b.y0, b.x1, b.y1);
    const double lo = std::min(b.z0, b.z1), hi = std::max(b.z0, b.z1);
    add(faces, {at(r.sw, lo), at(r.nw, lo), at(r.ne, lo), at(r.se, lo)});
    add(faces, {at(r.sw, hi), at(r.se, hi), at(r.ne, hi), at(r.nw, hi)});
    add_wall(faces, r.sw, r.se, lo, lo, hi, hi);
    add_wall(faces, r.se, r.ne, lo, lo, hi, hi);
    add_wall(faces, r.ne, r.nw, lo, lo, hi, hi);
    add_wall(faces, r.nw, r.sw, lo, lo, hi, hi);
}

void slope_faces(std::vector<face>& faces, const slope_shape& s) {
    const rectangle r = rectangle_of(s.x0, s.y0, s.x1, s.y1);
    const double zb = s.zb;
    add(faces, {at(r.sw, zb), at(r.nw, zb), at(r.ne, zb), at(r.se, zb)});
    // The top: two plane triangles split along the south-west to north-east
    // diagonal.
    add(faces, {at(r.sw, s.zsw), at(r.se, s.zse), at(r.ne, s.zne)});
    add(faces, {at(r.sw, s.zsw), at(r.ne, s.zne), at(r.nw, s.znw)});
    add_wall(faces, r.sw, r.se, zb, zb, s.zsw, s.zse);
    add_wall(faces, r.se, r.ne, zb, zb, s.zse, s.zne);
    add_wall(faces, r.ne, r.nw, zb, zb, s.zne, s.znw);
    add_wall(faces, r.nw, r.sw, zb, zb, s.znw, s.zsw);
}

void arc_faces(std::vector<face>& faces, const arc_shape& shape) {
    const arc_span a = span_of(shape);
    for (int k = 0; k < a.steps; ++k) {
        const point2 i0 = on_circle(a, a.r0, k), i1 = on_circle(a, a.r0, k + 1);
        const point2 o0 = on_circle(a, a.r1, k), o1 = on_circle(a, a.r1, k + 1);
        add(faces, {at(i0, a.z1), at(o0, a.z1), at(o1, a.z1), at(i1, a.z1)});
        add(faces, {at(i0, a.z0), at(i1, a.z0), at(o1, a.z0), at(o0, a.z0)});
        add_wall(faces, o0, o1, a.z0, a.z0, a.z1, a.z1);
        add_wall(faces, i1, i0, a.z0, a.z0, a.z1, a.z1);
    }
    // A whole ring has no ends.
    if (a.hi - a.lo < full_turn) {
        add_wall(faces, on_circle(a, a.r0, 0), on_circle(a, a.r1, 0), a.z0, a.z0, a.z1, a.z1);
        add_wall(faces, on_circle(a, a.r1, a.steps), on_circle(a, a.r0, a.steps), a.z0, a.z0, a.z1,
                 a.z1);
    }
}

} // namespace

int arc_steps(const arc_shape& arc) {
    return std::max(1, static_cast<int>(std::ceil(std::fabs(arc.a1 - arc.a0) / step_degrees)));
}

std::vector<face> faces_of(const solid& s) {
    std::vector<face> faces;
    if (const auto* b = std::get_if<box_shape>(&s.shape)) {
        box_faces(faces, *b);
    } else if (const auto* sl = std::get_if<slope_shape>(&s.shape)) {
        slope_faces(faces, *sl);
    } else {
        arc_faces(faces, std::get<arc_shape>(s.shape));
    }
    return faces;
}

std::vector<point2> footprint(const solid& s) {
    if (const auto* b = std::get_if<box_shape>(&s.shape)) {
        const rectangle r = rectangle_of(b->x0, b->y0, b->x1, b->y1);
        return {r.sw, r.se, r.ne, r.nw};
    }
    if (const auto* sl = std::get_if<slope_shape>(&s.shape)) {
        const rectangle r = rectangle_of(sl->x0, sl->y0, sl->x1, sl->y1);
        return {r.sw, r.se, r.ne, r.nw};
    }
    const arc_span a = span_of(std::get<arc_shape>(s.shape));
    std::vector<point2> outline;
    for (int k = 0; k <= a.steps; ++k) {
        outline.push_back(on_circle(a, a.r1, k));
    }
    if (a.r0 == 0) {
        outline.push_back({a.cx, a.cy});
    } else {
        for (int k = a.steps; k >= 0; --k) {
            outline.push_back(on_circle(a, a.r0, k));
        }
    }
    return outline;
}

point2 placed(point2 p, const scene_object& o) {
    const numbers::cos_sin t = numbers::cos_and_sin(o.angle);
    return {o.x + p.x * t.cos - p.y * t.sin, o.y + p.x * t.sin + p.y * t.cos};
}

point3 placed(point3 p, const scene_object& o) {
    const point2 q = placed(point2{p.x, p.y}, o);
    return {q.x, q.y, o.z + p.z};
}

double bottom_of(const solid& s) {
    if (const auto* b = std::get_if<box_shape>(&s.shape)) {
        return std::min(b->z0, b->z1);
    }
    if (const auto* sl = std::get_if<slope_shape>(&s.shape)) {
        return std::min({sl->zb, sl->zsw, sl->zse, sl->znw, sl->zne});
    }
    const arc_shape& a = std::get<arc_shape>(s.shape);
    return std::min(a.z0, a.z1);
}

double top_of(const solid& s) {
    if (const auto* b = std::get_if<box_shape>(&s.shape)) {
        return std::max(b->z0, b->z1);
    }
    if (const auto* sl = std::get_if<slope_shape>(&s.shape)) {
        return std::max({sl->zb, sl->zsw, sl->zse, sl->znw, sl->zne});
    }
    const arc_shape& a = std::get<arc_shape>(s.shape);
    return std::max(a.z0, a.z1);
}

} // namespace scenefile
