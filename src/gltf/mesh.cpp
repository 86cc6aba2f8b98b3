#include "gltf/mesh.h"

#include "gltf/frame.h"

#include <cmath>

namespace gltf {

namespace {

bool same_point(const scenefile::point3& a, const scenefile::point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void add_face(const scenefile::face& face, primitive_mesh& mesh) {
    scenefile::face corners;
    corners.reserve(face.size());
    for (const scenefile::point3& p : face) {
        if (corners.empty() || !same_point(corners.back(), p)) {
            corners.push_back(p);
        }
    }
    while (corners.size() > 1 && same_point(corners.back(), corners.front())) {
        corners.pop_back();
    }
    const std::size_t n = corners.size();
    if (n < 3) {
        return;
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
    if (!(length > 0) || !std::isfinite(length)) {
        return;
    }
    const vec3 normal = to_gltf(nx / length, ny / length, nz / length);
    const auto first = static_cast<std::uint32_t>(mesh.vertex_count());
    for (const scenefile::point3& p : corners) {
        const vec3 g = to_gltf(p.x, p.y, p.z);
        for (int k = 0; k < 3; ++k) {
            mesh.positions.push_back(static_cast<float>(g[k]));
            mesh.normals.push_back(static_cast<float>(normal[k]));
        }
    }
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        mesh.indices.push_back(first);
        mesh.indices.push_back(first + k);
        mesh.indices.push_back(first + k + 1);
    }
}

std::vector<primitive_mesh> mesh_of(const scenefile::model& m) {
    std::vector<primitive_mesh> primitives;
    for (const scenefile::solid& s : m.solids) {
        primitive_mesh* target = nullptr;
        for (primitive_mesh& p : primitives) {
            if (p.col.r == s.col.r && p.col.g == s.col.g && p.col.b == s.col.b) {
                target = &p;
                break;
            }
        }
        if (target == nullptr) {
            primitives.emplace_back();
            target = &primitives.back();
            target->col = s.col;
        }
        for (const scenefile::face& f : scenefile::faces_of(s)) {
            add_face(f, *target);
        }
    }
    std::erase_if(primitives, [](const primitive_mesh& p) { return p.indices.empty(); });
    return primitives;
}

} // namespace gltf
