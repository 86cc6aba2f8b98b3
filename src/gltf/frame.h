// From the scene's frame to glTF's: axes, turns, the light's direction and
// colours.
//
// A scene file measures x east, y north and z up, in scene units (a cell is
// 32 wide), and turns objects counter-clockwise seen from above. glTF's axes
// are right-handed with +Y up and, by convention, +Z towards the viewer
// ("front") and +X to the right. The export keeps one glTF unit per scene
// unit, so the numbers match those of the scene file, and maps
//
//     glTF X = x (east),  glTF Y = z (up),  glTF Z = -y (south).
//
// This is a proper rotation (no mirror): a shape seen from above in a viewer
// looks as in the scene, and a turn counter-clockwise seen from above in the
// scene is the same turn in the viewer, a turn about +Y by the same angle.
#pragma once

#include <array>

namespace gltf {

using vec3 = std::array<double, 3>;
// A rotation as glTF writes it: x, y, z, w (w the real part).
using quaternion = std::array<double, 4>;

// The scene point or direction (x, y, z) in glTF axes: (x, z, -y). A zero is
// always +0, never -0.
vec3 to_gltf(double x, double y, double z);

// The turn by `angle` radians counter-clockwise seen from above, about the
// vertical axis: (0, sin(angle / 2), 0, cos(angle / 2)).
quaternion turn_about_vertical(double angle);

// The rotation of the node that carries the scene's directional light. A
// glTF directional light shines along its node's -Z axis; `lightdir` (scene
// axes, the header's "lightdir X Y Z") points from the scene towards the
// light, so the light shines along -lightdir. The result is the shortest
// rotation that takes -Z onto that direction, and a half turn about +Y when
// the light shines along +Z. A zero (or not finite) `lightdir` counts as a
// light straight from above.
quaternion light_rotation(const double lightdir[3]);

// An 8-bit sRGB component (0..255) as glTF's linear base colour factor
// (0..1): c = v / 255, then c / 12.92 up to c = 0.04045 and
// ((c + 0.055) / 1.055)^2.4 above it, the double nearest to the power's true
// value. Looked up in a table made with mpmath (srgb_table.cpp), the same on
// every build: the C libraries' pow differ in the last place for some.
double srgb_to_linear(int value);

} // namespace gltf
