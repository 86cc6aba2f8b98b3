/*
 * Finds a code's partner under a turn or a mirror by changing its description and searching the
 * table for a match. changed maps one side. partner applies it to each joined side and to the
 * faces and rises directions, then scans codes from 0 upward, comparing everything but the name.
 */
#include "pieces/partners.h"

#include <cstddef>

namespace pieces {
namespace {

std::optional<side> changed_direction(const std::optional<side>& s, change how) {
    return s ? std::optional<side>(changed(*s, how)) : std::nullopt;
}

bool same_piece(const description& a, const description& b) {
    return a.family == b.family && a.joins == b.joins && a.faces == b.faces && a.rises == b.rises;
}

} // namespace

side changed(side s, change how) {
    // The sides in clockwise order: a turn is a step along it.
    const int i = static_cast<int>(s);
    switch (how) {
    case change::turn_counter_clockwise:
        // Adding 3 modulo 4 steps back one side: north (0) becomes west (3), and west (3) becomes
        // south (2).
        return static_cast<side>((i + 3) % 4);
    case change::turn_clockwise:
        return static_cast<side>((i + 1) % 4);
    case change::mirror_east_west:
        return s == side::east ? side::west : s == side::west ? side::east : s;
    case change::mirror_north_south:
        return s == side::north ? side::south : s == side::south ? side::north : s;
    }
    return s;
}

std::optional<int> partner(const descriptions& all, int code, change how) {
    if (code < 0 || code >= static_cast<int>(all.by_code.size()) ||
        !all.by_code[static_cast<std::size_t>(code)]) {
        return std::nullopt;
    }
    const description& d = *all.by_code[static_cast<std::size_t>(code)];
    description wanted = d;
    for (std::size_t i = 0; i < 4; ++i) {
        // Each height moves to the side its own side becomes: a curve joining south and east,
        // turned clockwise, joins west and south.
        wanted.joins[static_cast<std::size_t>(changed(static_cast<side>(i), how))] = d.joins[i];
    }
    wanted.faces = changed_direction(d.faces, how);
    wanted.rises = changed_direction(d.rises, how);
    for (std::size_t c = 0; c < all.by_code.size(); ++c) {
        if (all.by_code[c] && same_piece(*all.by_code[c], wanted)) {
            return static_cast<int>(c);
        }
    }
    return std::nullopt;
}

} // namespace pieces
