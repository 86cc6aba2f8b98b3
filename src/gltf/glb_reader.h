// Reading a .glb back with the glTF library (Debian's libtinygltf-dev, on its
// default JSON layer): an independent reader for the tests and the fuzz
// target. scene2gltf itself does not use it.
#pragma once

#include <string>
#include <string_view>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace gltf {

// Loads the .glb `bytes` into `out`; false with the library's message in
// `error` when it cannot.
bool load_glb(std::string_view bytes, tinygltf::Model& out, std::string& error);

} // namespace gltf
