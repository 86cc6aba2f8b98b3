// Each piece's partners: the code that a turn or a mirror of the piece makes,
// found from the descriptions (pieces/descriptions.h) alone.
//
// A quarter turn counter-clockwise seen from above (as the element list
// counts turns) takes the north side to the west, the west to the south, the
// south to the east and the east to the north; clockwise the other way. A
// mirror east-west swaps the east and west sides, a mirror north-south the
// north and south sides. The partner of a code under a change is the code of
// the same family whose joins (each side at its height), facing and rising
// are those of the code, changed; the lowest such code where several are,
// the code itself where it is its own (a crossing turned). None where the
// code is not described or no code of its family is so.
#pragma once

#include "pieces/descriptions.h"

#include <optional>

namespace pieces {

enum class change { turn_counter_clockwise, turn_clockwise, mirror_east_west, mirror_north_south };

std::optional<int> partner(const descriptions& all, int code, change how);

// The side `s` becomes under `how`.
side changed(side s, change how);

} // namespace pieces
