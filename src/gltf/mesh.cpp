/*
 * Turns a model's solids into flat-shaded triangle lists, one per colour. prepare cleans a face's
 * corners and finds its unit normal, and primitive_for finds or creates the colour's primitive.
 * add_face then appends the corners and a triangle fan. mesh_of builds the primitives in full,
 * while mesh_size runs the same prepare step but only counts, and can stop early.
 */
#include "gltf/mesh.h"

#include "gltf/frame.h"

#include <cmath>
#include <map>

namespace gltf {

namespace {

bool same_point(const scenefile::point3& a, const scenefile::point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The corners of `face` that make its triangles (a corner equal to the one
// before it left out) and its unit normal in glTF axes; false when the face
// adds nothing.
bool prepare(const scenefile::face& face, scenefile::face& corners, vec3& normal) {
    corners.clear();
    corners.reserve(face.size());
    for (const scenefile::point3& p : face) {
        if (corners.empty() || !same_point(corners.back(), p)) {
            corners.push_back(p);
        }
    }
    // Drops trailing corners equal to the first, so a closing repeat such as A B C A becomes A B C
    // and no fan edge has zero length.
    while (corners.size() > 1 && same_point(corners.back(), corners.front())) {
        corners.pop_back();
    }
    const std::size_t n = corners.size();
    if (n < 3) {
        return false;
    }
    // Newell's method: the sum over the edges gives twice the area vector.
    double nx = 0;
    double ny = 0;
    double nz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const scenefile::point3& a = corners[i];
        const scenefile::point3& b = corners[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated test also rejects NaN; a face whose corners lie on one line gives length 0 and
    // is skipped.
    if (!(length > 0) || !std::isfinite(length)) {
        return false;
    }
    normal = to_gltf(nx / length, ny / length, nz / length);
    return true;
}

// One primitive per colour, in the order the colours first occur: the index
// of a colour's primitive, added when new.
template <typename Primitive>
Primitive& primitive_for(std::vector<Primitive>& primitives, std::map<int, std::size_t>& index,
                         const scenefile::colour& c) {
    // Keys on the three channels packed as 0xRRGGBB, e.g. (1,2,3) gives 0x010203, so equal colours
    // share one primitive.
    const int key = (c.r << 16) | (c.g << 8) | c.b;
    // emplace leaves an existing entry unchanged, so `added` tells whether the colour is new, and
    // a new colour's index is the next free slot.
    const auto [it, added] = index.emplace(key, primitives.size());
    if (added) {
        primitives.emplace_back();
        primitives.back().col = c;
    }
    // The reference stays valid only until the next new colour is appended, so callers fetch it
    // again for each solid.
    return primitives[it->second];
}

} // namespace

void add_face(const scenefile::face& face, primitive_mesh& mesh) {
    scenefile::face corners;
    vec3 normal{};
    if (!prepare(face, corners, normal)) {
        return;
    }
    const std::size_t n = corners.size();
    const auto first = static_cast<std::uint32_t>(mesh.vertex_count());
    for (const scenefile::point3& p : corners) {
        const vec3 g = to_gltf(p.x, p.y, p.z);
        for (int k = 0; k < 3; ++k) {
            mesh.positions.push_back(static_cast<float>(g[k]));
            mesh.normals.push_back(static_cast<float>(normal[k]));
        }
    }
    // A fan over n corners gives n-2 triangles: for a quad, (first, first+1, first+2) and (first,
    // first+2, first+3).
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        mesh.indices.push_back(first);
        mesh.indices.push_back(first + k);
        mesh.indices.push_back(first + k + 1);
    }
}

std::vector<primitive_mesh> mesh_of(const scenefile::model& m) {
    std::vector<primitive_mesh> primitives;
    std::map<int, std::size_t> index;
    for (const scenefile::solid& s : m.solids) {
        primitive_mesh& target = primitive_for(primitives, index, s.col);
        for (const scenefile::face& f : scenefile::faces_of(s)) {
            add_face(f, target);
        }
    }
    // Colours whose faces all had no area leave empty primitives behind, and they are removed so
    // none is exported.
    std::erase_if(primitives, [](const primitive_mesh& p) { return p.indices.empty(); });
    return primitives;
}

std::vector<primitive_size> mesh_size(const scenefile::model& m, std::size_t enough) {
    std::vector<primitive_size> primitives;
    std::map<int, std::size_t> index;
    scenefile::face corners;
    vec3 normal{};
    std::size_t vertices = 0;
    for (const scenefile::solid& s : m.solids) {
        primitive_size& target = primitive_for(primitives, index, s.col);
        for (const scenefile::face& f : scenefile::faces_of(s)) {
            if (prepare(f, corners, normal)) {
                target.vertices += corners.size();
                // Matches add_face's fan: n corners give n-2 triangles of three indices each, so a
                // quad adds 4 vertices and 6 indices.
                target.indices += 3 * (corners.size() - 2);
                vertices += corners.size();
            }
        }
        // Checked only after a whole solid, so the total can pass `enough` by up to one solid's
        // vertices.
        if (vertices > enough) {
            break;
        }
    }
    std::erase_if(primitives, [](const primitive_size& p) { return p.indices == 0; });
    return primitives;
}

} // namespace gltf
