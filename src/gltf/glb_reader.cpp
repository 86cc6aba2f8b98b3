// The glTF library's code, compiled once here (it comes as a header).
#define TINYGLTF_IMPLEMENTATION
#include "gltf/glb_reader.h"

namespace gltf {

bool load_glb(std::string_view bytes, tinygltf::Model& out, std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warning;
    error.clear();
    const bool ok = loader.LoadBinaryFromMemory(
        &out, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned int>(bytes.size()));
    if (ok && !warning.empty()) {
        error = warning;
    }
    return ok;
}

} // namespace gltf
