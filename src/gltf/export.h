// A whole scene as one binary glTF 2.0 file (.glb).
//
// What the file holds (all in the axes and unit of gltf/frame.h):
//
// - one mesh per model number that the scene's objects use, in ascending
//   model number, named "<number> <name>", its extras {"model": <number>}
//   (for readers that draw by model, without reading the name), made from
//   the model's solids by gltf/mesh.h (one primitive per colour,
//   triangles); the model is the
//   library's, or the placeholder where the library does not define it or is
//   not ours (scenefile::model_for). A model without a face of any area has
//   no mesh.
// - one material per colour, in the order the colours first occur in the
//   meshes, named "colour R G B": its base colour the sRGB colour made linear
//   (gltf/frame.h) with alpha 1, metallic factor 0, roughness factor 1;
//   opaque and one-sided (glTF's defaults).
// - one node per object line, in file order, named
//   "<number> <name>, line <L>", referring to its model's mesh (none for a
//   model without one), with the translation of the object's position and
//   the rotation of its angle about the vertical axis (left out when the
//   angle is 0).
// - one more node, the last, named "light", that carries the scene's
//   directional light (KHR_lights_punctual: white, named "directional", with
//   the header's "directional" value as its intensity, 0 when that value is
//   negative) and turns it to shine along -lightdir.
// - one scene, the default one, named after the scene file, whose nodes are
//   all of the above and whose extras keep the whole lighting header:
//   {"ambient": A, "headlight": H, "directional": D, "lightdir": [X, Y, Z],
//    "background": [R, G, B], "clfactors": [R, G, B]}.
// - one buffer, stored in the .glb's binary chunk: first every primitive's
//   positions and normals (vectors of three floats; buffer view 0, vertex
//   data, stride 12 bytes), then every primitive's indices (unsigned 16-bit
//   when the primitive has at most 65535 vertices, else 32-bit, each run
//   padded to a multiple of 4 bytes; buffer view 1, index data). Positions
//   carry their bounds (min and max). A scene without any mesh has no
//   buffer, no buffer views, no accessors and no binary chunk.
//
// Every number reads back as exactly the double it was made from
// (numbers/round_trip.h): whole numbers are written as integers, numbers of
// at most three decimals with those decimals, others with the digits of
// RapidJSON's Writer::Double (Grisu2). Texts that end up in the file (the
// scene file's name, model names of a library) keep their printable ASCII
// characters; any other byte becomes '?'.
//
// The JSON is written by RapidJSON's streaming writer straight from the
// scene, part by part in the order above: no document tree is built, which
// keeps a scene of thousands of object lines fast. The nodes, most of the
// document, are formatted here in the writer's own form (the same bytes) and
// handed to it whole, as one raw value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

namespace gltf {

// The largest .glb scene2gltf writes, 512 MiB: an eighth of what the 32-bit
// lengths of the format hold, so that a scene file of a few megabytes cannot
// make a run take gigabytes.
constexpr std::size_t max_glb_bytes = std::size_t{512} << 20;

// A .glb file in the three parts it is written in, one after the other: the
// 12-byte header ("glTF", version 2, total length), the JSON chunk (padded
// with blanks to a multiple of 4 bytes) and, when there is a buffer, the
// binary chunk's 8-byte header; then the binary chunk itself, the vertex
// data and the index data (padded with zeros). A scene without a buffer has
// the last two empty.
struct glb_file {
    std::string head;
    std::string vertices;
    std::string indices;

    std::string bytes() const { return head + vertices + indices; }
};

// The .glb file of `s`, whose model library is `library`; `title` names the
// scene (the scene file's own name), `scene_name` is the scene file as
// messages name it. A file that would be larger than max_glb_bytes fails
// through platform::fail with "File '<scene_name>': its binary glTF would be
// larger than 536870912 bytes, the most scene2gltf writes\r\n"; the size of
// the meshes is found before any of them is made, so memory stays within
// about that size.
glb_file make_glb(const scenefile::scene& s, const scenefile::model_library& library,
                  std::string_view title, const std::string& scene_name);

// The bytes of make_glb(s, library, title, title) in one string.
std::string glb_bytes(const scenefile::scene& s, const scenefile::model_library& library,
                      std::string_view title);

// Printable ASCII of `text`: every byte outside ' '..'~' becomes '?'.
std::string printable(std::string_view text);

} // namespace gltf
