// A whole scene as one glTF 2.0 document, and that document as a binary
// glTF (.glb) file.
//
// What the document holds (all in the axes and unit of gltf/frame.h):
//
// - one mesh per model number that the scene's objects use, in ascending
//   model number, named "<number> <name>", made from the model's solids by
//   gltf/mesh.h (one primitive per colour); the model is the library's, or the
//   placeholder where the library does not define it or is not ours
//   (scenefile::model_for). A model without a face of any area has no mesh.
// - one material per colour, in the order the colours first occur in the
//   meshes, named "colour R G B": its base colour the sRGB colour made linear
//   (gltf/frame.h), opaque, metallic factor 0, roughness factor 1, one-sided.
// - one node per object line, in file order, named
//   "<number> <name>, line <L>", referring to its model's mesh, with the
//   translation of the object's position and the rotation of its angle about
//   the vertical axis (left out when the angle is 0); its extras hold the
//   object line's kind: {"kind": K}.
// - one more node, the last, named "light", that carries the scene's
//   directional light (KHR_lights_punctual, white, named "directional", with
//   the header's "directional" value as its intensity; 0 when that value is
//   negative) and turns it to shine along -lightdir.
// - one scene, the default one, named after the scene file, whose nodes are
//   all of the above and whose extras keep the whole lighting header:
//   {"ambient": A, "headlight": H, "directional": D, "lightdir": [X, Y, Z],
//    "background": [R, G, B], "clfactors": [R, G, B]}.
// - one buffer, stored in the .glb's binary chunk: first every primitive's
//   positions and normals (float vectors, buffer view 0, vertex data), then
//   every primitive's indices (unsigned 16-bit when the primitive has at most
//   65535 vertices, else 32-bit; each run padded to 4 bytes; buffer view 1,
//   index data).
//
// Texts that end up in the document (the scene file's name, model names of a
// library) keep their printable ASCII characters; any other byte becomes '?'.
#pragma once

#include <string>
#include <string_view>

#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace gltf {

// The document of `s`, whose model library is `library`; `title` names the
// scene (the scene file's own name).
tinygltf::Model build_document(const scenefile::scene& s, const scenefile::model_library& library,
                               std::string_view title);

// The document as the bytes of a .glb file: the 12-byte header, the JSON
// chunk and the binary chunk with the one buffer.
std::string glb_bytes(const tinygltf::Model& document);

// Printable ASCII of `text`: every byte outside ' '..'~' becomes '?'.
std::string printable(std::string_view text);

} // namespace gltf
