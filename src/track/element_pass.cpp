/*
 * Places each cell's element entries as records. element_object works out one record's model,
 * position and angle from the cell, its codes and one table entry. element_pass appends every
 * record that for_each_element_object visits, after the records already in the array.
 */
#include "track/element_pass.h"

#include <cmath>

namespace track {

namespace {

struct terrain_variant {
    int model;
    int code[4]; // the element code that takes it on terrain 7, 8, 9, 10
    bool turns_with_terrain;
};

// Searched in order, and only for terrains 7 to 10: the first variant whose code for the cell's
// terrain equals the element code replaces the model.
constexpr terrain_variant variants[] = {
    {89, {4, 5, 4, 5}, true},       {133, {14, 15, 14, 15}, true},  {134, {24, 25, 24, 25}, true},
    {119, {39, 36, 38, 37}, false}, {118, {59, 56, 58, 57}, false}, {120, {98, 95, 97, 96}, false},
};

// The angle of a variant that follows the terrain: terrain 7..10 is turned by
// 0, a quarter, a half and minus a quarter turn.
const float variant_angle[4] = {0.0f, static_cast<float>(track_pi / 2),
                                static_cast<float>(track_pi), static_cast<float>(-track_pi / 2)};

// A quarter turn in radians, track_pi / 2 to the same digits; m.turns is multiplied by it.
constexpr double quarter_turn = 1.5707963268;

} // namespace

placed_object element_object(int c, int r, int e, int t, const element_model& m) {
    placed_object s;
    s.model = m.model;
    // Example: cell (3, 5) with xshift 1 and yshift 1 gives x = 6 - 2 + 1 = 5 and y = 60 - 10 - 1
    // = 49.
    s.x = static_cast<float>(2 * c - 2 + m.xshift);
    s.y = static_cast<float>(60 - 2 * r - m.yshift);
    s.z = 0.0f;
    s.angle = static_cast<float>(static_cast<double>(m.turns) * quarter_turn);
    if (t == 6) {
        s.z = 0.88f;
    } else if (t >= 7 && t <= 10) {
        for (const terrain_variant& v : variants) {
            if (v.code[t - 7] == e) {
                s.model = v.model;
                if (v.turns_with_terrain) {
                    s.angle = variant_angle[t - 7];
                }
                break;
            }
        }
    }
    // Angles within 0.0001 of zero are stored as exactly 0.
    if (std::fabs(static_cast<double>(s.angle)) < 0.0001) {
        s.angle = 0.0f;
    }
    return s;
}

int element_pass(const track_map& map, const element_table& table, placed_object* objects,
                 int count) {
    // count is captured by reference, so each visited record lands at the next free index; objects
    // needs room for up to 1800 more records.
    for_each_element_object(map, table,
                            [&](int, int, int, const placed_object& s) { objects[count++] = s; });
    return count;
}

} // namespace track
