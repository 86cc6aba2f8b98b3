#include "gltf/export.h"

#include "gltf/frame.h"
#include "gltf/mesh.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

namespace gltf {

namespace {

constexpr int array_buffer = 34962;         // vertex data
constexpr int element_array_buffer = 34963; // index data

void append_bytes(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void pad_to_4(std::vector<unsigned char>& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

tinygltf::Value number_array(const double (&values)[3]) {
    return tinygltf::Value(tinygltf::Value::Array{
        tinygltf::Value(values[0]), tinygltf::Value(values[1]), tinygltf::Value(values[2])});
}

// Builds the meshes, materials, accessors and the one buffer.
class mesh_writer {
  public:
    explicit mesh_writer(tinygltf::Model& doc) : doc_(doc) {}

    // The index of the new mesh, or -1 when the model has no faces.
    int add_mesh(const scenefile::model& m) {
        std::vector<primitive_mesh> primitives = mesh_of(m);
        if (primitives.empty()) {
            return -1;
        }
        tinygltf::Mesh mesh;
        mesh.name = printable(std::to_string(m.number) + " " + m.name);
        for (const primitive_mesh& p : primitives) {
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.material = material_for(p.col);
            prim.attributes["POSITION"] = add_positions(p.positions);
            prim.attributes["NORMAL"] = add_vectors(p.normals, false);
            prim.indices = add_indices(p.indices, p.vertex_count());
            mesh.primitives.push_back(std::move(prim));
        }
        doc_.meshes.push_back(std::move(mesh));
        return static_cast<int>(doc_.meshes.size()) - 1;
    }

    // Puts the vertex data and then the index data into the one buffer and
    // makes their two buffer views.
    void finish() {
        if (vertex_bytes_.empty()) {
            return;
        }
        tinygltf::Buffer buffer;
        buffer.data = std::move(vertex_bytes_);
        const std::size_t index_offset = buffer.data.size(); // floats: a multiple of 4
        buffer.data.insert(buffer.data.end(), index_bytes_.begin(), index_bytes_.end());
        doc_.buffers.push_back(std::move(buffer));

        tinygltf::BufferView vertices;
        vertices.buffer = 0;
        vertices.byteOffset = 0;
        vertices.byteLength = index_offset;
        // Several accessors share the view, so it states its stride: one
        // vector of three floats.
        vertices.byteStride = 3 * sizeof(float);
        vertices.target = array_buffer;
        doc_.bufferViews.push_back(vertices);

        tinygltf::BufferView indices;
        indices.buffer = 0;
        indices.byteOffset = index_offset;
        indices.byteLength = index_bytes_.size();
        indices.target = element_array_buffer;
        doc_.bufferViews.push_back(indices);
    }

  private:
    int material_for(const scenefile::colour& c) {
        const int key = (c.r << 16) | (c.g << 8) | c.b;
        const auto found = materials_.find(key);
        if (found != materials_.end()) {
            return found->second;
        }
        tinygltf::Material mat;
        mat.name =
            "colour " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
        mat.pbrMetallicRoughness.baseColorFactor = {srgb_to_linear(c.r), srgb_to_linear(c.g),
                                                    srgb_to_linear(c.b), 1.0};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 1.0;
        doc_.materials.push_back(std::move(mat));
        const int index = static_cast<int>(doc_.materials.size()) - 1;
        materials_.emplace(key, index);
        return index;
    }

    int add_vectors(const std::vector<float>& values, bool with_bounds) {
        tinygltf::Accessor acc;
        acc.bufferView = 0;
        acc.byteOffset = vertex_bytes_.size();
        acc.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        acc.type = TINYGLTF_TYPE_VEC3;
        acc.count = values.size() / 3;
        if (with_bounds) {
            acc.minValues.assign(3, 0.0);
            acc.maxValues.assign(3, 0.0);
            for (int k = 0; k < 3; ++k) {
                float lo = values[k];
                float hi = values[k];
                for (std::size_t i = k; i < values.size(); i += 3) {
                    lo = std::min(lo, values[i]);
                    hi = std::max(hi, values[i]);
                }
                acc.minValues[k] = lo;
                acc.maxValues[k] = hi;
            }
        }
        append_bytes(vertex_bytes_, values.data(), values.size() * sizeof(float));
        doc_.accessors.push_back(std::move(acc));
        return static_cast<int>(doc_.accessors.size()) - 1;
    }

    int add_positions(const std::vector<float>& values) { return add_vectors(values, true); }

    int add_indices(const std::vector<std::uint32_t>& indices, std::size_t vertex_count) {
        tinygltf::Accessor acc;
        acc.bufferView = 1;
        acc.byteOffset = index_bytes_.size();
        acc.type = TINYGLTF_TYPE_SCALAR;
        acc.count = indices.size();
        if (vertex_count <= 65535) {
            acc.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
            for (std::uint32_t i : indices) {
                const auto v = static_cast<std::uint16_t>(i);
                append_bytes(index_bytes_, &v, sizeof v);
            }
        } else {
            acc.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            append_bytes(index_bytes_, indices.data(), indices.size() * sizeof(std::uint32_t));
        }
        pad_to_4(index_bytes_);
        doc_.accessors.push_back(std::move(acc));
        return static_cast<int>(doc_.accessors.size()) - 1;
    }

    tinygltf::Model& doc_;
    std::map<int, int> materials_; // packed colour -> material index
    std::vector<unsigned char> vertex_bytes_;
    std::vector<unsigned char> index_bytes_;
};

tinygltf::Value header_extras(const scenefile::lighting& light) {
    tinygltf::Value::Object o;
    o["ambient"] = tinygltf::Value(light.ambient);
    o["headlight"] = tinygltf::Value(light.headlight);
    o["directional"] = tinygltf::Value(light.directional);
    o["lightdir"] = number_array(light.lightdir);
    o["background"] = number_array(light.background);
    o["clfactors"] = number_array(light.clfactors);
    return tinygltf::Value(std::move(o));
}

} // namespace

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return out;
}

tinygltf::Model build_document(const scenefile::scene& s, const scenefile::model_library& library,
                               std::string_view title) {
    tinygltf::Model doc;
    doc.asset.version = "2.0";
    doc.asset.generator = "scene2gltf (trk2scene)";

    // The models in use, in ascending number, each with its mesh.
    struct used_model {
        std::string name;
        int mesh = -1;
    };
    std::map<int, used_model> used;
    for (const scenefile::scene_object& o : s.objects) {
        used.emplace(o.model, used_model{});
    }
    mesh_writer meshes(doc);
    for (auto& [number, u] : used) {
        const scenefile::model m = scenefile::model_for(library, number);
        u.name = printable(std::to_string(number) + " " + m.name);
        u.mesh = meshes.add_mesh(m);
    }
    meshes.finish();

    tinygltf::Scene scene;
    scene.name = printable(title);
    scene.extras = header_extras(s.light);
    doc.nodes.reserve(s.objects.size() + 1);
    scene.nodes.reserve(s.objects.size() + 1);
    for (const scenefile::scene_object& o : s.objects) {
        const used_model& u = used.at(o.model);
        tinygltf::Node node;
        node.name = u.name + ", line " + std::to_string(o.line);
        node.mesh = u.mesh;
        const vec3 t = to_gltf(o.x, o.y, o.z);
        node.translation.assign(t.begin(), t.end());
        if (o.angle != 0) {
            const quaternion q = turn_about_vertical(o.angle);
            node.rotation.assign(q.begin(), q.end());
        }
        node.extras = tinygltf::Value(tinygltf::Value::Object{{"kind", tinygltf::Value(o.kind)}});
        scene.nodes.push_back(static_cast<int>(doc.nodes.size()));
        doc.nodes.push_back(std::move(node));
    }

    tinygltf::Light light;
    light.name = "directional";
    light.type = "directional";
    light.color = {1.0, 1.0, 1.0};
    light.intensity = std::max(0.0, s.light.directional);
    doc.lights.push_back(std::move(light));
    tinygltf::Node light_node;
    light_node.name = "light";
    const quaternion q = light_rotation(s.light.lightdir);
    light_node.rotation.assign(q.begin(), q.end());
    light_node.extensions["KHR_lights_punctual"] =
        tinygltf::Value(tinygltf::Value::Object{{"light", tinygltf::Value(0)}});
    scene.nodes.push_back(static_cast<int>(doc.nodes.size()));
    doc.nodes.push_back(std::move(light_node));

    doc.scenes.push_back(std::move(scene));
    doc.defaultScene = 0;
    return doc;
}

std::string glb_bytes(const tinygltf::Model& document) {
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    writer.WriteGltfSceneToStream(&document, out, false, true);
    return std::move(out).str();
}

} // namespace gltf
