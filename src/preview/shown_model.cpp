/*
 * Turns a model's solids into filled patches, lowest top first, each with its polygon text made
 * once. It gathers the model's distinct heights, point count and highest top for shading and
 * layout. outline builds the hull from all patch points on its first call and keeps it.
 */
#include "preview/shown_model.h"

#include "preview/svg_text.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace preview {

using scenefile::point2;
using scenefile::solid;

std::vector<patch> patches_of(const scenefile::model& m) {
    std::vector<const solid*> solids;
    for (const solid& s : m.solids) {
        solids.push_back(&s);
    }
    // A stable sort keeps library order among solids of equal top.
    std::stable_sort(solids.begin(), solids.end(), [](const solid* a, const solid* b) {
        return scenefile::top_of(*a) < scenefile::top_of(*b);
    });
    std::vector<patch> out;
    for (const solid* s : solids) {
        if (const auto* sl = std::get_if<scenefile::slope_shape>(&s->shape)) {
            const std::vector<point2> r = scenefile::footprint(*s); // sw, se, ne, nw
            // A slope's top is split along its south-west to north-east diagonal. Each triangle
            // takes the mean of its corners' heights: corners 0, 3 and 6 give 3.
            out.push_back({{r[0], r[1], r[2]}, s->col, (sl->zsw + sl->zse + sl->zne) / 3, {}});
            out.push_back({{r[0], r[2], r[3]}, s->col, (sl->zsw + sl->zne + sl->znw) / 3, {}});
        } else {
            out.push_back({scenefile::footprint(*s), s->col, scenefile::top_of(*s), {}});
        }
    }
    for (patch& p : out) {
        for (const point2& q : p.points) {
            if (!p.points_text.empty()) {
                p.points_text += ' ';
            }
            append_num(p.points_text, q.x);
            p.points_text += ',';
            append_num(p.points_text, q.y);
        }
    }
    return out;
}

shown_model::shown_model(scenefile::model shown) : m(std::move(shown)), patches(patches_of(m)) {
    for (const patch& p : patches) {
        heights.push_back(p.height);
        points += p.points.size();
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    for (std::size_t k = 0; k < m.solids.size(); ++k) {
        const double t = scenefile::top_of(m.solids[k]);
        // top starts from the first solid's top, not 0, so a model lying wholly below zero keeps a
        // negative top.
        top = k == 0 ? t : std::max(top, t);
    }
}

const hull& shown_model::outline() {
    if (!hull_) {
        std::vector<point2> all;
        all.reserve(points);
        for (const patch& p : patches) {
            all.insert(all.end(), p.points.begin(), p.points.end());
        }
        hull_.emplace(std::move(all));
    }
    return *hull_;
}

} // namespace preview
