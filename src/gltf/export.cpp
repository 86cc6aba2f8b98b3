#include "gltf/export.h"

#include "gltf/frame.h"
#include "gltf/mesh.h"
#include "gltf/mesh_store.h"
#include "numbers/number_memo.h"
#include "numbers/round_trip.h"
#include "platform/failure.h"
#include "platform/json_text.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace gltf {

namespace {

// A RapidJSON output stream (its Stream concept: Ch, Put and Flush) that
// appends to a string, the .glb's text, a block at a time: the writer puts
// out a byte at a time, and a string's push_back for each cost as much again
// as the writing. Flush appends what the block holds; the writer flushes when
// the document is complete, and whoever appends to the text directly flushes
// first (begin_raw_value).
struct string_output {
    using Ch = char;
    explicit string_output(std::string& t) : text(&t) {}
    std::string* text;
    char block[4096];
    std::size_t used = 0;
    void Put(char c) {
        if (used == sizeof block) {
            Flush();
        }
        block[used++] = c;
    }
    void Flush() {
        text->append(block, used);
        used = 0;
    }
};

using json_writer = rapidjson::Writer<string_output>;

// ---- Text of the document ----------------------------------------------------

// The shortest text that reads back as v (numbers::put_round_trip): whole
// numbers as integers ("140", not "140.0"), numbers of at most three decimals
// as such, the others with the digits RapidJSON's Writer::Double gives. Every
// number here is finite: the scene file's numbers are bounded, and so is what
// follows from them.
void append_number(std::string& out, double v) {
    char buffer[numbers::round_trip_room];
    out.append(buffer, numbers::put_round_trip(buffer, v));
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

// The writer and the text it writes into.
struct json_document {
    std::string& text;
    string_output out{text};
    json_writer w{out};
};

// Starts a value of `type` whose JSON text the caller then appends to
// d.text itself: the writer puts the comma in front and counts the value, as
// its RawValue does (which would copy the text a byte at a time: for the
// nodes of a large scene, as long as the rest of the export takes), and what
// the writer holds goes into the text first.
void begin_raw_value(json_document& d, rapidjson::Type type) {
    d.w.RawValue("", 0, type);
    d.out.Flush();
}

void raw_value(json_document& d, std::string_view value, rapidjson::Type type) {
    begin_raw_value(d, type);
    d.text.append(value);
}

// Text made in many small pieces, each of at most `piece_room` bytes, made in
// place in a block and appended to `out` a block at a time: appending each
// piece on its own cost more than making it (a library call for each, and in
// WebAssembly a copy a byte at a time).
class block_appender {
  public:
    block_appender(std::string& out, std::size_t piece_room)
        : out_(out), block_(std::max(piece_room * 32, std::size_t{16384})),
          piece_room_(piece_room) {}

    // Where the next piece goes: piece_room bytes of room.
    char* piece() {
        if (block_.size() - used_ < piece_room_) {
            flush();
        }
        return block_.data() + used_;
    }
    // The piece just made ends at `end`.
    void made(const char* end) { used_ = static_cast<std::size_t>(end - block_.data()); }
    // Appends what the block holds; before anything else is appended to
    // `out`, and at the end.
    void flush() {
        out_.append(block_.data(), used_);
        used_ = 0;
    }

  private:
    std::string& out_;
    std::vector<char> block_;
    std::size_t piece_room_;
    std::size_t used_ = 0;
};

// Round-trip numbers, each distinct one printed once: a scene's positions
// lie on the grid.
char* put_shortest(char* out, double v) {
    return numbers::put_round_trip(out, v);
}
using round_trip_memo = numbers::number_memo<decltype(&put_shortest)>;

// "[a,b,c]" at `out`, which has room for N round-trip numbers and N + 1
// more characters, the numbers through `numbers`; returns the end.
template <std::size_t N>
char* put_number_array(char* out, const std::array<double, N>& values, round_trip_memo& numbers) {
    *out++ = '[';
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            *out++ = ',';
        }
        out = numbers.put(out, values[i]);
    }
    *out++ = ']';
    return out;
}

void put_number(json_document& d, double v) {
    std::string text;
    append_number(text, v);
    raw_value(d, text, rapidjson::kNumberType);
}

template <std::size_t N> void put_numbers(json_document& d, const std::array<double, N>& values) {
    std::string text;
    append_numbers(text, values);
    raw_value(d, text, rapidjson::kArrayType);
}

void put_numbers(json_document& d, const double (&values)[3]) {
    put_numbers(d, std::array<double, 3>{values[0], values[1], values[2]});
}

void key(json_writer& w, std::string_view k) {
    w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
}

void text(json_writer& w, std::string_view t) {
    w.String(t.data(), static_cast<rapidjson::SizeType>(t.size()));
}

// ---- The models in use ---------------------------------------------------------

// A model the objects use, with its mesh and the start of its nodes' text.
struct used_model {
    std::string node_head; // {"name":"<number> <name>, line   (JSON)
    int mesh = -1;
};

// In ascending model number.
using used_models = std::map<int, used_model>;

[[noreturn]] void refuse_too_large(const std::string& scene_name) {
    platform::fail(platform::format("File '%s': its binary glTF would be larger than %zu "
                                    "bytes, the most scene2gltf writes\r\n",
                                    scene_name.c_str(), max_glb_bytes));
}

used_models models_in_use(const scenefile::scene& s) {
    used_models used;
    for (const scenefile::scene_object& o : s.objects) {
        used.emplace(o.model, used_model{});
    }
    return used;
}

// The size of the binary chunk, found before any mesh is made, and refused
// beyond the limit.
std::size_t binary_size(const used_models& used, const scenefile::model_library& library,
                        const std::string& scene_name) {
    std::size_t size = 0;
    for (const auto& entry : used) {
        // Every vertex takes vertex_bytes: more vertices than fit the rest
        // of the limit are more than enough to refuse the file.
        const std::size_t enough = (max_glb_bytes - size) / vertex_bytes;
        for (const primitive_size& p :
             mesh_size(scenefile::model_for(library, entry.first), enough)) {
            size += p.vertices * vertex_bytes + index_run_bytes(p.indices, p.vertices);
        }
        if (size > max_glb_bytes) {
            refuse_too_large(scene_name);
        }
    }
    return size;
}

// Each model's mesh, and its nodes' name.
mesh_store make_meshes(used_models& used, const scenefile::model_library& library) {
    mesh_store store;
    for (auto& [number, u] : used) {
        const scenefile::model m = scenefile::model_for(library, number);
        const std::string name = printable(std::to_string(number) + " " + m.name);
        u.mesh = store.add_mesh(m, number, name);
        u.node_head = "{\"name\":\"" + platform::json_text(name) + ", line ";
    }
    return store;
}

// ---- The document, part by part -------------------------------------------------

void write_asset(json_document& d) {
    json_writer& w = d.w;
    key(w, "asset");
    w.StartObject();
    key(w, "version");
    text(w, "2.0");
    key(w, "generator");
    text(w, "scene2gltf (trk2scene)");
    w.EndObject();
}

// The directional light of KHR_lights_punctual.
void write_light(json_document& d, const scenefile::lighting& light) {
    json_writer& w = d.w;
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
    put_numbers(d, std::array<double, 3>{1, 1, 1});
    key(w, "intensity");
    put_number(d, std::max(0.0, light.directional));
    w.EndObject();
    w.EndArray();
    w.EndObject();
    w.EndObject();
}

// The lighting header, as the scene's extras.
void write_header_extras(json_document& d, const scenefile::lighting& light) {
    json_writer& w = d.w;
    w.StartObject();
    key(w, "ambient");
    put_number(d, light.ambient);
    key(w, "headlight");
    put_number(d, light.headlight);
    key(w, "directional");
    put_number(d, light.directional);
    key(w, "lightdir");
    put_numbers(d, light.lightdir);
    key(w, "background");
    put_numbers(d, light.background);
    key(w, "clfactors");
    put_numbers(d, light.clfactors);
    w.EndObject();
}

// The one scene, of all `node_count` nodes.
void write_scene(json_document& d, std::string_view title, std::size_t node_count,
                 const scenefile::lighting& light) {
    json_writer& w = d.w;
    key(w, "scene");
    w.Int(0);
    key(w, "scenes");
    w.StartArray();
    w.StartObject();
    key(w, "name");
    text(w, printable(title));
    // [0,1,...]: as the writer writes it, made here in one piece (the writer
    // puts out a byte at a time).
    key(w, "nodes");
    begin_raw_value(d, rapidjson::kArrayType);
    constexpr std::size_t index_room = 24;
    block_appender indices(d.text, index_room);
    for (std::size_t i = 0; i < node_count; ++i) {
        char* const digits = indices.piece();
        digits[0] = i == 0 ? '[' : ',';
        indices.made(std::to_chars(digits + 1, digits + index_room, i).ptr);
    }
    indices.flush();
    d.text += node_count == 0 ? "[]" : "]";
    key(w, "extras");
    write_header_extras(d, light);
    w.EndObject();
    w.EndArray();
}

// The nodes: one per object line, then the light. Their text is written
// here, straight into the document, exactly as the writer would write it
// ({"name":...,"mesh":...,"translation":[...],"rotation":[...]}): the names
// need no escaping again, and a scene has few distinct angles, so each one's
// rotation is made once.
void write_nodes(json_document& d, const scenefile::scene& s, const used_models& used) {
    key(d.w, "nodes");
    begin_raw_value(d, rapidjson::kArrayType);
    // Each node is made in place as a piece of `nodes`, in room for its
    // name's head and the rest (three numbers, a rotation of four, the digits
    // and the keys).
    std::size_t longest_head = 0;
    for (const auto& entry : used) {
        longest_head = std::max(longest_head, entry.second.node_head.size());
    }
    const std::size_t node_room = longest_head + 7 * numbers::round_trip_room + 128;
    block_appender nodes(d.text, node_room);
    std::map<double, std::string> rotations;
    round_trip_memo positions(put_shortest);
    d.text += '[';
    for (const scenefile::scene_object& o : s.objects) {
        const used_model& u = used.find(o.model)->second;
        char* const start = nodes.piece();
        char* const room_end = start + node_room;
        char* p = start;
        const auto text = [&p](std::string_view t) {
            std::memcpy(p, t.data(), t.size());
            p += t.size();
        };
        text(u.node_head);
        p = std::to_chars(p, room_end, o.line).ptr;
        text("\"");
        if (u.mesh >= 0) {
            text(",\"mesh\":");
            p = std::to_chars(p, room_end, u.mesh).ptr;
        }
        text(",\"translation\":");
        p = put_number_array(p, to_gltf(o.x, o.y, o.z), positions);
        if (o.angle != 0) {
            text(",\"rotation\":");
            auto [it, added] = rotations.try_emplace(o.angle);
            if (added) {
                append_numbers(it->second, turn_about_vertical(o.angle));
            }
            text(it->second);
        }
        text("},");
        nodes.made(p);
    }
    nodes.flush();
    d.text += "{\"name\":\"light\",\"rotation\":";
    append_numbers(d.text, light_rotation(s.light.lightdir));
    d.text += ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}]";
}

void write_meshes(json_document& d, const mesh_store& store) {
    json_writer& w = d.w;
    key(w, "meshes");
    w.StartArray();
    for (const mesh_ref& m : store.meshes) {
        w.StartObject();
        key(w, "name");
        text(w, m.name);
        key(w, "extras");
        w.StartObject();
        key(w, "model");
        w.Int(m.model);
        w.EndObject();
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
}

void write_materials(json_document& d, const mesh_store& store) {
    json_writer& w = d.w;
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
        put_numbers(d, std::array<double, 4>{srgb_to_linear(c.r), srgb_to_linear(c.g),
                                             srgb_to_linear(c.b), 1.0});
        key(w, "metallicFactor");
        w.Int(0);
        key(w, "roughnessFactor");
        w.Int(1);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
}

void write_accessors(json_document& d, const mesh_store& store) {
    json_writer& w = d.w;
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
            put_numbers(d, std::array<double, 3>{a.min[0], a.min[1], a.min[2]});
            key(w, "max");
            put_numbers(d, std::array<double, 3>{a.max[0], a.max[1], a.max[2]});
        }
        w.EndObject();
    }
    w.EndArray();
}

// The two buffer views (vertex data, then index data) and the one buffer.
void write_buffers(json_document& d, const mesh_store& store) {
    json_writer& w = d.w;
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

// ---- The container ---------------------------------------------------------------

void put_u32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

// The length of the .glb's header and of the JSON chunk's header.
constexpr std::size_t heads_bytes = 12 + 8;

// Completes `out`, whose head holds room for the two headers and then the
// JSON: the headers, the JSON's padding and the binary chunk (none when the
// store is empty).
void complete_container(glb_file& out, mesh_store& store, std::size_t bin_size,
                        const std::string& scene_name) {
    const bool has_buffer = !store.vertex_bytes.empty();
    const std::size_t json_size = (out.head.size() - heads_bytes + 3) / 4 * 4;
    const std::size_t total = heads_bytes + json_size + (has_buffer ? 8 + bin_size : 0);
    if (total > max_glb_bytes) {
        refuse_too_large(scene_name);
    }
    out.head.append(heads_bytes + json_size - out.head.size(), ' ');
    std::string heads = "glTF";
    put_u32(heads, 2);
    put_u32(heads, static_cast<std::uint32_t>(total));
    put_u32(heads, static_cast<std::uint32_t>(json_size));
    heads.append("JSON", 4);
    out.head.replace(0, heads_bytes, heads);
    if (has_buffer) {
        // Both parts are multiples of 4 bytes long, so the chunk needs no
        // padding of its own.
        put_u32(out.head, static_cast<std::uint32_t>(bin_size));
        out.head.append("BIN\0", 4);
        out.vertices = std::move(store.vertex_bytes);
        out.indices = std::move(store.index_bytes);
    }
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
    used_models used = models_in_use(s);
    const std::size_t bin_size = binary_size(used, library, scene_name);
    mesh_store store = make_meshes(used, library);

    glb_file out;
    // Room for the whole text at once: a node takes some 120 bytes, an
    // accessor some 150 (only the part written is ever touched).
    out.head.reserve(heads_bytes + 1024 + 192 * s.objects.size() + 192 * store.accessors.size());
    out.head.assign(heads_bytes, '\0'); // filled in last
    json_document json{out.head};
    json.w.StartObject();
    write_asset(json);
    write_light(json, s.light);
    write_scene(json, title, s.objects.size() + 1, s.light); // the objects' nodes and the light
    write_nodes(json, s, used);
    if (!store.vertex_bytes.empty()) {
        write_meshes(json, store);
        write_materials(json, store);
        write_accessors(json, store);
        write_buffers(json, store);
    }
    if (!(json.w.EndObject() && json.w.IsComplete())) {
        platform::fail("Could not write the glTF document\r\n");
    }
    complete_container(out, store, bin_size, scene_name);
    return out;
}

std::string glb_bytes(const scenefile::scene& s, const scenefile::model_library& library,
                      std::string_view title) {
    return make_glb(s, library, title, std::string(title)).bytes();
}

} // namespace gltf
