/*
 * Works out the scene's orientation from start elements and applies it. gather calls
 * start_element_step for each start element; that sets s.orient from the angle's quarter index and
 * may mirror the last kept angle. orient_pass then runs once over the whole list. It swaps and
 * flips x and y, adds the angle offset, and derives the scene offsets from start elements.
 */
#include "driver/orient.h"

#include "numbers/fixed.h"
#include "platform/failure.h"
#include "scenefile/scene_format.h"

#include <cmath>

namespace driver {

namespace {

constexpr double two_pi = 6.2831853072;
constexpr double pi = 3.1415926536;
constexpr double degrees_per_quarter = 90.0;

constexpr double start_z = -2.0;
constexpr double start_x = -1.5;
constexpr double start_y = 20.0;

float add(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

float mul(float a, float b) {
    return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
}

} // namespace

std::int32_t quadrant(float angle) {
    // For angle 0, v is about 4.03, giving index 0. For pi/2, v is about 5.03, giving 1. For -8, v
    // is about -1.06, which truncates to -1.
    const double v = ((static_cast<double>(angle) + two_pi) * 2.0 + 0.1) / pi;
    // The range test keeps the int cast defined; otherwise fmod keeps the remainder's sign, as %
    // does.
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<std::int32_t>(v) % 4;
    }
    return static_cast<std::int32_t>(std::fmod(std::trunc(v), 4.0));
}

orientation orientation_for(int q) {
    switch (q) {
    case 1:
        return {1, -1.0f, 1.0f, static_cast<float>(pi / 2)};
    case 2:
        return {0, -1.0f, -1.0f, static_cast<float>(pi)};
    case 3:
        return {1, 1.0f, -1.0f, static_cast<float>(3 * pi / 2)};
    default:
        return {0, 1.0f, 1.0f, 0.0f};
    }
}

void start_element_step(scene& s, float angle) {
    const std::int32_t q = quadrant(angle);
    // A negative index leaves the previous orientation in place, yet still prints its degrees,
    // such as "-90.00" for -1.
    if (q >= 0 && q <= 3) {
        s.orient = orientation_for(q);
    } else {
        platform::say("Some error\r\n");
    }
    char degrees[numbers::fixed_room];
    platform::say("Rotated " +
                  std::string(degrees, numbers::put_fixed(degrees, q * degrees_per_quarter, 2)) +
                  " degrees\r\n");

    // The last kept entry's own angle is tested, not `angle`, since it may belong to a merged
    // entry.
    float& last = s.list.angle[static_cast<std::size_t>(s.list.kept - 1)];
    const std::int32_t lq = quadrant(last);
    if (lq == 1 || lq == 3) {
        last = static_cast<float>(two_pi - static_cast<double>(last));
    }
}

void orient_pass(scene& s) {
    scene_list& list = s.list;
    const orientation& o = s.orient;
    for (std::size_t k = 0; k < static_cast<std::size_t>(list.kept); ++k) {
        // The swap comes before the multipliers. For index 1, (x, y) becomes (y, x), then (-y, x).
        if (o.swap != 0) {
            std::swap(list.x[k], list.y[k]);
        }
        list.x[k] = mul(list.x[k], o.xmul);
        list.y[k] = mul(list.y[k], o.ymul);
        list.angle[k] = add(list.angle[k], o.aoff);
        // The offsets use the turned coordinates, and each later start element overwrites those of
        // an earlier one.
        if (list.model[k] == scenefile::start_model) {
            s.offsets.z = static_cast<float>(start_z - static_cast<double>(list.z[k]));
            s.offsets.x = static_cast<float>(start_x - static_cast<double>(list.x[k]));
            s.offsets.y = static_cast<float>(start_y - static_cast<double>(list.y[k]));
        }
    }
}

} // namespace driver
