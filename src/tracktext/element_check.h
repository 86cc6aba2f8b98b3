// What the converter will make of a track's element codes under an element
// list: the codes that place nothing and the start elements.
#pragma once

#include "track/element_list.h"
#include "track/track_map.h"

#include <string>

namespace tracktext {

// Lines ending in CR LF, first one per element code that the track uses and
// whose two entries in `table` place nothing (model 0, or never named), in
// ascending code order, with its cells in the order the converter meets
// them (row 1 to 30, column 1 to 30):
//   Element code 60 is not in the element list; cells (column,row): (15,14)
// Code 0, the empty cell of our tracks, is left out. Then one line per start
// element (an object of model 8), in the order the converter places them:
//   Start element at cell (8,17): code 70, quarter turns 0
// or "No start element" when there is none.
std::string element_report(const track_map& map, const element_table& table);

} // namespace tracktext
