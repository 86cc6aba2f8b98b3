#include "gltf/frame.h"

#include "numbers/trig.h"

#include <cmath>

namespace gltf {

vec3 to_gltf(double x, double y, double z) {
    // Adding +0 turns -0 into +0 and leaves every other value as it is.
    return {x + 0.0, z + 0.0, -y + 0.0};
}

quaternion turn_about_vertical(double angle) {
    return {0.0, numbers::sin(angle / 2), 0.0, numbers::cos(angle / 2)};
}

quaternion light_rotation(const double lightdir[3]) {
    vec3 to_light = to_gltf(lightdir[0], lightdir[1], lightdir[2]);
    const double length = std::sqrt(to_light[0] * to_light[0] + to_light[1] * to_light[1] +
                                    to_light[2] * to_light[2]);
    if (!(length > 0) || !std::isfinite(length)) {
        to_light = {0.0, 1.0, 0.0};
    } else {
        for (double& c : to_light) {
            c /= length;
        }
    }
    // The light shines along b = -to_light; the rotation takes a = (0, 0, -1)
    // onto b: axis a x b = (b.y, -b.x, 0), and (1 + a.b, a x b) normalised is
    // the half-way quaternion.
    const vec3 b = {-to_light[0], -to_light[1], -to_light[2]};
    const double w = 1.0 - b[2];
    if (w < 1e-12) {
        return {0.0, 1.0, 0.0, 0.0};
    }
    const double x = b[1];
    const double y = -b[0];
    const double norm = std::sqrt(x * x + y * y + w * w);
    return {x / norm, y / norm, 0.0, w / norm};
}

} // namespace gltf
