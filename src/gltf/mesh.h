// The triangles of a model, ready for a glTF mesh.
//
// A model's solids (see scenefile/model_library.h) become one primitive per
// colour, in the order in which the colours first occur in the model. Every
// face of every solid of that colour adds its own corners (flat shading: a
// corner shared by two faces is written once per face, with each face's
// normal) and a fan of triangles (0, 1, 2), (0, 2, 3), ... Faces are counter-
// clockwise seen from outside, and the axis mapping of gltf/frame.h is a
// rotation, so the triangles are counter-clockwise seen from outside in glTF
// too: glTF's front faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenefile/model_library.h"

namespace gltf {

struct primitive_mesh {
    scenefile::colour col;
    std::vector<float> positions;       // x, y, z per vertex, glTF axes
    std::vector<float> normals;         // unit length, one per vertex
    std::vector<std::uint32_t> indices; // three per triangle
    std::size_t vertex_count() const { return positions.size() / 3; }
};

// Adds one plane, convex face (three or more corners in scene axes, counter-
// clockwise seen from outside) to `mesh`. A corner equal to the one before it
// (the last one counting as before the first) is left out, so that no
// triangle of the fan has two equal corners. The face's normal is the
// polygon's (Newell's method), mapped to glTF axes and scaled to unit length;
// a face whose normal has no length (all corners on one line) adds nothing.
void add_face(const scenefile::face& corners, primitive_mesh& mesh);

// The primitives of `m`, one per colour; colours whose solids have no face of
// any area give none. Finding a colour's primitive takes logarithmic time.
std::vector<primitive_mesh> mesh_of(const scenefile::model& m);

// How large each primitive of mesh_of(m) is, found without keeping any of
// it: memory stays small whatever the model. The count stops after the solid
// that takes the vertices past `enough` (the sizes are then too small, but
// more than `enough` vertices in all), so that a model too large to export
// costs little time.
struct primitive_size {
    scenefile::colour col;
    std::size_t vertices = 0;
    std::size_t indices = 0;
};
std::vector<primitive_size> mesh_size(const scenefile::model& m, std::size_t enough = SIZE_MAX);

} // namespace gltf
