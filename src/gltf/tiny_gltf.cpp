// The glTF library's code, compiled once here (it comes as a header) without
// its image support: the export writes no textures.
#define TINYGLTF_IMPLEMENTATION
#include "gltf/export.h"
