// The meshes of a scene as the glTF file stores them: the meshes with their
// primitives, one material per colour, the accessors, and the bytes of the
// one buffer, gathered before the JSON is written. Internal to src/gltf.
//
// Each mesh added (add_mesh) appends, per primitive (gltf/mesh.h), its
// positions and normals to `vertex_bytes` (three floats each; the positions'
// accessor carries their bounds) and its indices to `index_bytes` (16-bit
// for a primitive of at most 65535 vertices, 32-bit otherwise, padded to 4
// bytes), and refers to the material of its colour, made when the colour is
// first met.
#pragma once

#include "scenefile/model_library.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gltf {

// glTF's numbers for what an accessor and a buffer view hold.
constexpr int array_buffer = 34962;         // vertex data
constexpr int element_array_buffer = 34963; // index data
constexpr int component_float = 5126;
constexpr int component_unsigned_short = 5123;
constexpr int component_unsigned_int = 5125;
constexpr int mode_triangles = 4;

// A vertex in the buffer: its position and its normal, three floats each.
constexpr std::size_t vertex_bytes = 6 * sizeof(float);

// The bytes of a primitive's indices in the buffer, padded to a multiple of 4.
std::size_t index_run_bytes(std::size_t indices, std::size_t vertices);

struct accessor {
    int view = 0;
    std::size_t offset = 0; // within the view
    std::size_t count = 0;
    int component = 0;
    bool vec3 = false;
    bool bounds = false;
    float min[3] = {};
    float max[3] = {};
};

struct primitive_ref {
    int position = 0;
    int normal = 0;
    int indices = 0;
    int material = 0;
};

struct mesh_ref {
    std::string name;
    int model = 0; // the model number whose mesh it is
    std::vector<primitive_ref> primitives;
};

// The meshes, materials and accessors of a scene, and the bytes of its
// buffer, gathered before the JSON is written.
class mesh_store {
  public:
    // The index of the new mesh of `m`, model number `model_number`, named
    // `name`; -1 when the model has no faces.
    int add_mesh(const scenefile::model& m, int model_number, const std::string& name);

    std::vector<mesh_ref> meshes;
    std::vector<scenefile::colour> materials;
    std::vector<accessor> accessors;
    std::string vertex_bytes;
    std::string index_bytes;

  private:
    int material_for(const scenefile::colour& c);
    int add_vectors(const std::vector<float>& values, bool with_bounds);
    int add_indices(const std::vector<std::uint32_t>& indices, std::size_t vertex_count);

    std::map<int, int> material_index_; // packed colour -> material
};

} // namespace gltf
