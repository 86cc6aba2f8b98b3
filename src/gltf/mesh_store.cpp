/*
 * Packs the primitives of each added model into the byte strings and accessor list written into
 * the glTF file. For each primitive from mesh_of, add_mesh finds or creates the colour's material.
 * It then appends a position accessor with bounds, a normal accessor and an index accessor. Vertex
 * data goes to view 0 and index data to view 1, so the order of the appends fixes the buffer
 * layout.
 */
#include "gltf/mesh_store.h"

#include "gltf/mesh.h"

#include <algorithm>

namespace gltf {

namespace {

// Unsigned 16-bit indices serve a primitive of at most 65535 vertices: its
// indices stay below 65535, the one value glTF keeps from 16-bit indices
// (primitive restart). Larger primitives take 32-bit indices.
constexpr std::size_t largest_short_indexed = 65535;

void append_bytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

// Pads to a 4-byte boundary so the next index run, which may be 32-bit, starts aligned.
void pad(std::string& out, char with) {
    while (out.size() % 4 != 0) {
        out.push_back(with);
    }
}

} // namespace

std::size_t index_run_bytes(std::size_t indices, std::size_t vertices) {
    const std::size_t each = vertices <= largest_short_indexed ? 2 : 4;
    // Rounds up to a multiple of 4, matching pad: 3 short indices take 6 bytes and are stored as
    // 8.
    return (indices * each + 3) / 4 * 4;
}

int mesh_store::add_mesh(const scenefile::model& m, int model_number, const std::string& name) {
    const std::vector<primitive_mesh> primitives = mesh_of(m);
    // A model whose faces all have no area gets no mesh, and nothing is appended.
    if (primitives.empty()) {
        return -1;
    }
    mesh_ref mesh;
    mesh.name = name;
    mesh.model = model_number;
    for (const primitive_mesh& p : primitives) {
        primitive_ref ref;
        ref.material = material_for(p.col);
        ref.position = add_vectors(p.positions, true);
        ref.normal = add_vectors(p.normals, false);
        ref.indices = add_indices(p.indices, p.vertex_count());
        mesh.primitives.push_back(ref);
    }
    meshes.push_back(std::move(mesh));
    return static_cast<int>(meshes.size()) - 1;
}

int mesh_store::material_for(const scenefile::colour& c) {
    const int key = (c.r << 16) | (c.g << 8) | c.b;
    const auto [it, added] = material_index_.emplace(key, static_cast<int>(materials.size()));
    if (added) {
        materials.push_back(c);
    }
    return it->second;
}

int mesh_store::add_vectors(const std::vector<float>& values, bool with_bounds) {
    accessor acc;
    acc.view = 0;
    acc.offset = vertex_bytes.size();
    acc.count = values.size() / 3;
    acc.component = component_float;
    acc.vec3 = true;
    acc.bounds = with_bounds;
    if (with_bounds) {
        for (int k = 0; k < 3; ++k) {
            // Starts from the first vector's components, so `values` must hold at least one
            // vector.
            acc.min[k] = values[k];
            acc.max[k] = values[k];
            // Stepping by 3 from k visits component k of every vertex, which gives the bounds per
            // axis.
            for (std::size_t i = k; i < values.size(); i += 3) {
                acc.min[k] = std::min(acc.min[k], values[i]);
                acc.max[k] = std::max(acc.max[k], values[i]);
            }
        }
    }
    append_bytes(vertex_bytes, values.data(), values.size() * sizeof(float));
    accessors.push_back(acc);
    return static_cast<int>(accessors.size()) - 1;
}

int mesh_store::add_indices(const std::vector<std::uint32_t>& indices, std::size_t vertex_count) {
    accessor acc;
    acc.view = 1;
    acc.offset = index_bytes.size();
    acc.count = indices.size();
    if (vertex_count <= largest_short_indexed) {
        acc.component = component_unsigned_short;
        for (std::uint32_t i : indices) {
            // The narrowing is exact here: with at most 65535 vertices, every index is at most
            // 65534.
            const auto v = static_cast<std::uint16_t>(i);
            append_bytes(index_bytes, &v, sizeof v);
        }
    } else {
        acc.component = component_unsigned_int;
        append_bytes(index_bytes, indices.data(), indices.size() * sizeof(std::uint32_t));
    }
    pad(index_bytes, '\0');
    accessors.push_back(acc);
    return static_cast<int>(accessors.size()) - 1;
}

} // namespace gltf
