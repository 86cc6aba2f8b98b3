#include "gltf/export.h"

#include "gltf/frame.h"
#include "gltf/mesh.h"
#include "platform/failure.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace gltf {

namespace {

constexpr int array_buffer = 34962;         // vertex data
constexpr int element_array_buffer = 34963; // index data
constexpr int component_float = 5126;
constexpr int component_unsigned_short = 5123;
constexpr int component_unsigned_int = 5125;
constexpr int mode_triangles = 4;

using json_writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A vertex in the buffer: its position and its normal, three floats each.
constexpr std::size_t vertex_bytes = 6 * sizeof(float);

// Unsigned 16-bit indices serve a primitive of at most 65535 vertices: its
// indices stay below 65535, the one value glTF keeps from 16-bit indices
// (primitive restart). Larger primitives take 32-bit indices.
constexpr std::size_t largest_short_indexed = 65535;

// The bytes of a primitive's indices in the buffer, padded to a multiple of 4.
std::size_t index_run_bytes(std::size_t indices, std::size_t vertices) {
    const std::size_t each = vertices <= largest_short_indexed ? 2 : 4;
    return (indices * each + 3) / 4 * 4;
}

void append_bytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

void pad(std::string& out, char with) {
    while (out.size() % 4 != 0) {
        out.push_back(with);
    }
}

// The decimal text of v when v is the double nearest to a number of at most
// three decimals (as every number of a scene file written by trk2scene is):
// k / 1000 for the integer k nearest to v * 1000, trailing zeros dropped.
// Division of two integers below 2^53 is rounded like the reading of the
// decimal k / 1000, so the text reads back as v exactly; and no other text of
// at most three decimals reads as v (they lie 0.001 apart, the doubles below
// 10^12 less than 10^-3), so it is also the shortest. Empty otherwise.
std::string_view short_decimal(double v, char (&buffer)[32]) {
    if (!(std::fabs(v) < 1e12)) {
        return {};
    }
    const std::int64_t k = std::llround(v * 1000);
    if (static_cast<double>(k) / 1000 != v) {
        return {};
    }
    char* p = buffer;
    std::uint64_t magnitude =
        k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
    if (k < 0) {
        *p++ = '-';
    }
    p = std::to_chars(p, buffer + sizeof buffer, magnitude / 1000).ptr;
    unsigned fraction = static_cast<unsigned>(magnitude % 1000);
    if (fraction != 0) {
        *p++ = '.';
        const char digits[3] = {static_cast<char>('0' + fraction / 100),
                                static_cast<char>('0' + fraction / 10 % 10),
                                static_cast<char>('0' + fraction % 10)};
        int count = 3;
        while (digits[count - 1] == '0') {
            --count;
        }
        for (int i = 0; i < count; ++i) {
            *p++ = digits[i];
        }
    }
    return {buffer, static_cast<std::size_t>(p - buffer)};
}

// Whole numbers as integers ("140", not "140.0"), numbers of at most three
// decimals as such, the others with RapidJSON's digits (those of its
// Writer::Double), which read back as the same double. Every number here is
// finite: the scene file's numbers are bounded, and so is what follows from
// them.
void append_number(std::string& out, double v) {
    char buffer[32];
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
        const char* end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(v)).ptr;
        out.append(buffer, static_cast<std::size_t>(end - buffer));
        return;
    }
    const std::string_view text = short_decimal(v, buffer);
    if (!text.empty()) {
        out.append(text);
        return;
    }
    constexpr int rapidjson_decimal_places = 324; // Writer's default
    const char* end = rapidjson::internal::dtoa(v, buffer, rapidjson_decimal_places);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// "[a,b,c]"
template <std::size_t N>
void append_numbers(std::string& out, const std::array<double, N>& values) {
    out += '[';
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            out += ',';
        }
        append_number(out, values[i]);
    }
    out += ']';
}

void number(json_writer& w, double v) {
    std::string text;
    append_number(text, v);
    w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
}

template <std::size_t N> void numbers(json_writer& w, const std::array<double, N>& values) {
    std::string text;
    append_numbers(text, values);
    w.RawValue(text.data(), text.size(), rapidjson::kArrayType);
}

// `t` as a JSON string's contents: a quote and a backslash escaped (the
// texts here are printable ASCII).
std::string json_text(std::string_view t) {
    std::string out;
    for (const char c : t) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

void numbers(json_writer& w, const double (&values)[3]) {
    numbers(w, std::array<double, 3>{values[0], values[1], values[2]});
}

void key(json_writer& w, std::string_view k) {
    w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
}

void text(json_writer& w, std::string_view t) {
    w.String(t.data(), static_cast<rapidjson::SizeType>(t.size()));
}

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
    std::vector<primitive_ref> primitives;
};

// The meshes, materials and accessors of a scene, and the bytes of its
// buffer, gathered before the JSON is written.
class mesh_store {
  public:
    // The index of the new mesh, or -1 when the model has no faces.
    int add_mesh(const scenefile::model& m, const std::string& name) {
        const std::vector<primitive_mesh> primitives = mesh_of(m);
        if (primitives.empty()) {
            return -1;
        }
        mesh_ref mesh;
        mesh.name = name;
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

    std::vector<mesh_ref> meshes;
    std::vector<scenefile::colour> materials;
    std::vector<accessor> accessors;
    std::string vertex_bytes;
    std::string index_bytes;

  private:
    int material_for(const scenefile::colour& c) {
        const int key = (c.r << 16) | (c.g << 8) | c.b;
        const auto [it, added] = material_index_.emplace(key, static_cast<int>(materials.size()));
        if (added) {
            materials.push_back(c);
        }
        return it->second;
    }

    int add_vectors(const std::vector<float>& values, bool with_bounds) {
        accessor acc;
        acc.view = 0;
        acc.offset = vertex_bytes.size();
        acc.count = values.size() / 3;
        acc.component = component_float;
        acc.vec3 = true;
        acc.bounds = with_bounds;
        if (with_bounds) {
            for (int k = 0; k < 3; ++k) {
                acc.min[k] = values[k];
                acc.max[k] = values[k];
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

    int add_indices(const std::vector<std::uint32_t>& indices, std::size_t vertex_count) {
        accessor acc;
        acc.view = 1;
        acc.offset = index_bytes.size();
        acc.count = indices.size();
        if (vertex_count <= largest_short_indexed) {
            acc.component = component_unsigned_short;
            for (std::uint32_t i : indices) {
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

    std::map<int, int> material_index_; // packed colour -> material
};

void write_header_extras(json_writer& w, const scenefile::lighting& light) {
    w.StartObject();
    key(w, "ambient");
    number(w, light.ambient);
    key(w, "headlight");
    number(w, light.headlight);
    key(w, "directional");
    number(w, light.directional);
    key(w, "lightdir");
    numbers(w, light.lightdir);
    key(w, "background");
    numbers(w, light.background);
    key(w, "clfactors");
    numbers(w, light.clfactors);
    w.EndObject();
}

void write_meshes(json_writer& w, const mesh_store& store) {
    key(w, "meshes");
    w.StartArray();
    for (const mesh_ref& m : store.meshes) {
        w.StartObject();
        key(w, "name");
        text(w, m.name);
        key(w, "primitives");
        w.StartArray();
        for (const primitive_ref& p : m.primitives) {
            w.StartObject();
            key(w, "attributes");
            w.StartObject();
            key(w, "POSITION");
            w.Int(p.position);
            key(w, "NORMAL");
            w.Int(p.normal);
            w.EndObject();
            key(w, "indices");
            w.Int(p.indices);
            key(w, "material");
            w.Int(p.material);
            key(w, "mode");
            w.Int(mode_triangles);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();

    key(w, "materials");
    w.StartArray();
    for (const scenefile::colour& c : store.materials) {
        w.StartObject();
        key(w, "name");
        text(w, "colour " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                    std::to_string(c.b));
        key(w, "pbrMetallicRoughness");
        w.StartObject();
        key(w, "baseColorFactor");
        numbers(w, std::array<double, 4>{srgb_to_linear(c.r), srgb_to_linear(c.g),
                                         srgb_to_linear(c.b), 1.0});
        key(w, "metallicFactor");
        w.Int(0);
        key(w, "roughnessFactor");
        w.Int(1);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();

    key(w, "accessors");
    w.StartArray();
    for (const accessor& a : store.accessors) {
        w.StartObject();
        key(w, "bufferView");
        w.Int(a.view);
        key(w, "byteOffset");
        w.Uint64(a.offset);
        key(w, "componentType");
        w.Int(a.component);
        key(w, "count");
        w.Uint64(a.count);
        key(w, "type");
        text(w, a.vec3 ? "VEC3" : "SCALAR");
        if (a.bounds) {
            key(w, "min");
            numbers(w, std::array<double, 3>{a.min[0], a.min[1], a.min[2]});
            key(w, "max");
            numbers(w, std::array<double, 3>{a.max[0], a.max[1], a.max[2]});
        }
        w.EndObject();
    }
    w.EndArray();

    const std::size_t index_offset = store.vertex_bytes.size(); // floats: a multiple of 4
    key(w, "bufferViews");
    w.StartArray();
    w.StartObject();
    key(w, "buffer");
    w.Int(0);
    key(w, "byteOffset");
    w.Int(0);
    key(w, "byteLength");
    w.Uint64(store.vertex_bytes.size());
    // Several accessors share the view, so it states its stride: one vector
    // of three floats.
    key(w, "byteStride");
    w.Int(3 * static_cast<int>(sizeof(float)));
    key(w, "target");
    w.Int(array_buffer);
    w.EndObject();
    w.StartObject();
    key(w, "buffer");
    w.Int(0);
    key(w, "byteOffset");
    w.Uint64(index_offset);
    key(w, "byteLength");
    w.Uint64(store.index_bytes.size());
    key(w, "target");
    w.Int(element_array_buffer);
    w.EndObject();
    w.EndArray();

    key(w, "buffers");
    w.StartArray();
    w.StartObject();
    key(w, "byteLength");
    w.Uint64(store.vertex_bytes.size() + store.index_bytes.size());
    w.EndObject();
    w.EndArray();
}

void put_u32(std::string& out, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    append_bytes(out, b, 4);
}

} // namespace

std::string printable(std::string_view t) {
    std::string out(t);
    for (char& c : out) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return out;
}

glb_file make_glb(const scenefile::scene& s, const scenefile::model_library& library,
                  std::string_view title, const std::string& scene_name) {
    const auto too_large = [&scene_name] {
        platform::fail(platform::format("File '%s': its binary glTF would be larger than %zu "
                                        "bytes, the most scene2gltf writes\r\n",
                                        scene_name.c_str(), max_glb_bytes));
    };
    // The models in use, in ascending number, each with its mesh.
    struct used_model {
        std::string node_head; // {"name":"<number> <name>, line   (JSON)
        int mesh = -1;
    };
    std::map<int, used_model> used;
    for (const scenefile::scene_object& o : s.objects) {
        used.emplace(o.model, used_model{});
    }
    // The size of the binary chunk, before any mesh is made.
    std::size_t bin_size = 0;
    for (const auto& entry : used) {
        // Every vertex takes vertex_bytes: more vertices than fit the rest
        // of the limit are more than enough to refuse the file.
        const std::size_t enough = (max_glb_bytes - bin_size) / vertex_bytes;
        for (const primitive_size& p :
             mesh_size(scenefile::model_for(library, entry.first), enough)) {
            bin_size += p.vertices * vertex_bytes + index_run_bytes(p.indices, p.vertices);
        }
        if (bin_size > max_glb_bytes) {
            too_large();
        }
    }
    mesh_store store;
    for (auto& [number, u] : used) {
        const scenefile::model m = scenefile::model_for(library, number);
        const std::string name = printable(std::to_string(number) + " " + m.name);
        u.mesh = store.add_mesh(m, name);
        u.node_head = "{\"name\":\"" + json_text(name) + ", line ";
    }

    rapidjson::StringBuffer buffer;
    buffer.Reserve(256 + 96 * s.objects.size() + 128 * store.accessors.size());
    json_writer w(buffer);
    bool complete = true;
    w.StartObject();
    key(w, "asset");
    w.StartObject();
    key(w, "version");
    text(w, "2.0");
    key(w, "generator");
    text(w, "scene2gltf (trk2scene)");
    w.EndObject();

    key(w, "extensionsUsed");
    w.StartArray();
    text(w, "KHR_lights_punctual");
    w.EndArray();
    key(w, "extensions");
    w.StartObject();
    key(w, "KHR_lights_punctual");
    w.StartObject();
    key(w, "lights");
    w.StartArray();
    w.StartObject();
    key(w, "name");
    text(w, "directional");
    key(w, "type");
    text(w, "directional");
    key(w, "color");
    numbers(w, std::array<double, 3>{1, 1, 1});
    key(w, "intensity");
    number(w, std::max(0.0, s.light.directional));
    w.EndObject();
    w.EndArray();
    w.EndObject();
    w.EndObject();

    const std::size_t light_node = s.objects.size();
    key(w, "scene");
    w.Int(0);
    key(w, "scenes");
    w.StartArray();
    w.StartObject();
    key(w, "name");
    text(w, printable(title));
    key(w, "nodes");
    w.StartArray();
    for (std::size_t i = 0; i <= light_node; ++i) {
        w.Uint64(i);
    }
    w.EndArray();
    key(w, "extras");
    write_header_extras(w, s.light);
    w.EndObject();
    w.EndArray();

    // The nodes: one per object line, then the light. Their text is made
    // here exactly as the writer would write it ({"name":...,"mesh":...,
    // "translation":[...],"rotation":[...]}) and goes into the buffer in one
    // piece behind the writer's own prefix: the names need no escaping again,
    // and a scene has few distinct angles, so each one's rotation is made
    // once.
    key(w, "nodes");
    w.RawValue("", 0, rapidjson::kArrayType); // the writer's prefix and count
    const auto put_raw = [&buffer](std::string_view t) {
        std::memcpy(buffer.Push(t.size()), t.data(), t.size());
    };
    std::string node = "[";
    std::map<double, std::string> rotations;
    char digits[24];
    for (const scenefile::scene_object& o : s.objects) {
        const used_model& u = used.find(o.model)->second;
        node += u.node_head;
        node.append(digits, std::to_chars(digits, digits + sizeof digits, o.line).ptr);
        node += '"';
        if (u.mesh >= 0) {
            node += ",\"mesh\":";
            node.append(digits, std::to_chars(digits, digits + sizeof digits, u.mesh).ptr);
        }
        node += ",\"translation\":";
        append_numbers(node, to_gltf(o.x, o.y, o.z));
        if (o.angle != 0) {
            node += ",\"rotation\":";
            auto [it, added] = rotations.try_emplace(o.angle);
            if (added) {
                append_numbers(it->second, turn_about_vertical(o.angle));
            }
            node += it->second;
        }
        node += "},";
        put_raw(node);
        node.clear();
    }
    node += "{\"name\":\"light\",\"rotation\":";
    append_numbers(node, light_rotation(s.light.lightdir));
    node += ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}]";
    put_raw(node);

    const bool has_buffer = !store.vertex_bytes.empty();
    if (has_buffer) {
        write_meshes(w, store);
    }
    complete = w.EndObject() && w.IsComplete();
    if (!complete) {
        platform::fail("Could not write the glTF document\r\n");
    }

    const std::size_t json_size = (buffer.GetSize() + 3) / 4 * 4;
    const std::size_t total = 12 + 8 + json_size + (has_buffer ? 8 + bin_size : 0);
    if (total > max_glb_bytes) {
        too_large();
    }
    glb_file out;
    out.head.reserve(12 + 8 + json_size + 8);
    out.head.append("glTF", 4);
    put_u32(out.head, 2);
    put_u32(out.head, static_cast<std::uint32_t>(total));
    put_u32(out.head, static_cast<std::uint32_t>(json_size));
    out.head.append("JSON", 4);
    out.head.append(buffer.GetString(), buffer.GetSize());
    pad(out.head, ' ');
    if (has_buffer) {
        // Both parts are multiples of 4 bytes long, so the chunk needs no
        // padding of its own.
        put_u32(out.head, static_cast<std::uint32_t>(bin_size));
        out.head.append("BIN\0", 4);
        out.vertices = std::move(store.vertex_bytes);
        out.indices = std::move(store.index_bytes);
    }
    return out;
}

std::string glb_bytes(const scenefile::scene& s, const scenefile::model_library& library,
                      std::string_view title) {
    return make_glb(s, library, title, std::string(title)).bytes();
}

} // namespace gltf
