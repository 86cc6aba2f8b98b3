// libFuzzer target: the glTF export of a scene file, in-process.
//
// The input is the scene file's text. It is read and its library parsed as
// scene2gltf does; a failure (platform::failure) is an ordinary outcome and
// must carry a message that ends in CR LF. Otherwise the .glb is made and
// read back with the glTF library (tinygltf), which must accept it, and:
//
// - there is one node per object line, in order, named
//   "<model> <name>, line <L>" with the object line's model and line number,
//   its mesh's extras saying that model, plus the light node last; the
//   default scene lists every node once;
// - every node's mesh, every primitive's accessors and material are in
//   range; every position accessor has the bounds of its data; indices stay
//   below the primitive's vertex count; normals have unit length;
// - the translation of each node is the object's position in glTF axes
//   (x, z, -y), exactly;
// - the scene's extras hold the six lighting values;
// - the note lines, if any, end in CR LF.
#include "gltf/export.h"
#include "gltf/glb_reader.h"
#include "platform/failure.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"
#include "support.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using fuzzsupport::check;

namespace {

const unsigned char* accessor_data(const tinygltf::Model& doc, const tinygltf::Accessor& acc) {
    const tinygltf::BufferView& view = doc.bufferViews.at(acc.bufferView);
    const tinygltf::Buffer& buffer = doc.buffers.at(view.buffer);
    const std::size_t stride =
        acc.type == TINYGLTF_TYPE_VEC3 ? 12 : (acc.componentType == 5123 ? 2 : 4);
    check(view.byteOffset + acc.byteOffset + acc.count * stride <= buffer.data.size(),
          "accessor beyond its buffer");
    return buffer.data.data() + view.byteOffset + acc.byteOffset;
}

float float_at(const unsigned char* data, std::size_t i) {
    float f;
    std::memcpy(&f, data + 4 * i, 4);
    return f;
}

void check_primitive(const tinygltf::Model& doc, const tinygltf::Primitive& p) {
    check(p.mode == TINYGLTF_MODE_TRIANGLES, "primitive not of triangles");
    check(p.material >= 0 && static_cast<std::size_t>(p.material) < doc.materials.size(),
          "material out of range");
    const int pos_index = p.attributes.at("POSITION");
    const int nor_index = p.attributes.at("NORMAL");
    check(pos_index >= 0 && static_cast<std::size_t>(pos_index) < doc.accessors.size() &&
              nor_index >= 0 && static_cast<std::size_t>(nor_index) < doc.accessors.size() &&
              p.indices >= 0 && static_cast<std::size_t>(p.indices) < doc.accessors.size(),
          "accessor out of range");
    const tinygltf::Accessor& pos = doc.accessors[pos_index];
    const tinygltf::Accessor& nor = doc.accessors[nor_index];
    const tinygltf::Accessor& idx = doc.accessors[p.indices];
    check(pos.count > 0 && pos.count == nor.count, "positions and normals differ in number");
    check(idx.count > 0 && idx.count % 3 == 0, "indices not whole triangles");
    const unsigned char* pd = accessor_data(doc, pos);
    const unsigned char* nd = accessor_data(doc, nor);
    const unsigned char* id = accessor_data(doc, idx);
    check(pos.minValues.size() == 3 && pos.maxValues.size() == 3, "positions without bounds");
    for (int k = 0; k < 3; ++k) {
        float lo = float_at(pd, k);
        float hi = lo;
        for (std::size_t v = 0; v < pos.count; ++v) {
            lo = std::min(lo, float_at(pd, 3 * v + k));
            hi = std::max(hi, float_at(pd, 3 * v + k));
        }
        check(pos.minValues[k] == lo && pos.maxValues[k] == hi, "position bounds wrong");
    }
    for (std::size_t v = 0; v < nor.count; ++v) {
        const double x = float_at(nd, 3 * v);
        const double y = float_at(nd, 3 * v + 1);
        const double z = float_at(nd, 3 * v + 2);
        check(std::abs(std::sqrt(x * x + y * y + z * z) - 1) < 1e-5, "normal not of unit length");
    }
    for (std::size_t i = 0; i < idx.count; ++i) {
        std::uint32_t value = 0;
        if (idx.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t s;
            std::memcpy(&s, id + 2 * i, 2);
            value = s;
        } else {
            check(idx.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                  "index type neither 16 nor 32 bits");
            std::memcpy(&value, id + 4 * i, 4);
        }
        check(value < pos.count, "index beyond the vertices");
    }
}

void check_document(const tinygltf::Model& doc, const scenefile::scene& s,
                    const scenefile::model_library& library) {
    const std::size_t n = s.objects.size();
    check(doc.nodes.size() == n + 1, "not one node per object line plus the light");
    check(doc.scenes.size() == 1 && doc.defaultScene == 0, "not one default scene");
    check(doc.scenes[0].nodes.size() == n + 1, "scene does not list every node");
    for (std::size_t i = 0; i <= n; ++i) {
        check(doc.scenes[0].nodes[i] == static_cast<int>(i), "scene lists nodes out of order");
    }
    for (const tinygltf::Mesh& m : doc.meshes) {
        check(!m.primitives.empty(), "mesh without primitives");
        for (const tinygltf::Primitive& p : m.primitives) {
            check_primitive(doc, p);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const scenefile::scene_object& o = s.objects[i];
        const tinygltf::Node& node = doc.nodes[i];
        const std::string name = gltf::printable(std::to_string(o.model) + " " +
                                                 scenefile::model_for(library, o.model).name) +
                                 ", line " + std::to_string(o.line);
        check(node.name == name, "node name", node.name + " vs " + name);
        check(node.mesh >= -1 && node.mesh < static_cast<int>(doc.meshes.size()),
              "node mesh out of range");
        check(node.mesh < 0 ||
                  doc.meshes[node.mesh].extras.Get("model").GetNumberAsInt() == o.model,
              "the node's mesh does not say the object's model");
        check(node.translation.size() == 3 && node.translation[0] == o.x &&
                  node.translation[1] == o.z && node.translation[2] == -o.y,
              "translation is not the object's position");
        check(node.rotation.empty() == (o.angle == 0), "rotation present or missing");
    }
    check(doc.nodes[n].name == "light" && doc.lights.size() == 1, "light node missing");
}

// The scene's extras are read from the JSON chunk itself: the glTF library
// keeps a JSON integer in an int, so an ambient of 7e9 (written 7000000000)
// would come back cut short.
bool same_number(const nlohmann::json& value, double expected) {
    return value.is_number() && value.get<double>() == expected;
}

bool same_triple(const nlohmann::json& value, const double (&expected)[3]) {
    return value.is_array() && value.size() == 3 && same_number(value[0], expected[0]) &&
           same_number(value[1], expected[1]) && same_number(value[2], expected[2]);
}

void check_lighting(std::string_view glb, const scenefile::lighting& light) {
    check(glb.size() >= 20, "no JSON chunk");
    std::uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    check(length <= glb.size() - 20, "JSON chunk beyond the file");
    const nlohmann::json json = nlohmann::json::parse(glb.substr(20, length));
    const nlohmann::json& extras = json.at("scenes").at(0).at("extras");
    check(same_number(extras.at("ambient"), light.ambient) &&
              same_number(extras.at("headlight"), light.headlight) &&
              same_number(extras.at("directional"), light.directional) &&
              same_triple(extras.at("lightdir"), light.lightdir) &&
              same_triple(extras.at("background"), light.background) &&
              same_triple(extras.at("clfactors"), light.clfactors),
          "lighting header not kept");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scenefile::scene s;
    scenefile::model_library library;
    try {
        s = scenefile::read_scene(text, "fuzz.scene");
        library = scenefile::parse_library(s.library, "fuzz.scene", s.library_line);
    } catch (const platform::failure& f) {
        fuzzsupport::check_console(f.message);
        check(!f.message.view().empty(), "failure without a message");
        return 0;
    }
    for (const std::string& note : scenefile::notes(library, s.objects, "fuzz.scene")) {
        fuzzsupport::check_console(note);
    }
    const std::string bytes = gltf::glb_bytes(s, library, "fuzz.scene");
    tinygltf::Model doc;
    std::string error;
    check(gltf::load_glb(bytes, doc, error) && error.empty(),
          "the glTF library does not load the export cleanly", error);
    check_document(doc, s, library);
    check_lighting(bytes, s.light);
    return 0;
}
