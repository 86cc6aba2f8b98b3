// What the converter will make of a track's element codes under an element
// list: the codes that place nothing and the start elements.
#pragma once

#include "track/element_list.h"
#include "track/track_map.h"

#include <string>
#include <vector>

namespace tracktext {

// Whether trk2txt reports element code `code` as not in the element list: a
// code other than 0 (the empty cell of our tracks) whose two entries in
// `table` place nothing (model 0, or never named).
bool not_in_list(const track::element_table& table, int code);

// A start element: an object of model 8 as the converter places it (after
// the slope variants of terrains 7 to 10), on cell (column, row) with
// element code `code`, whose entry has `turns` quarter turns.
struct start_element {
    int column = 0;
    int row = 0;
    int code = 0;
    int turns = 0;
};

// The start elements of a track in the order the converter meets them (row
// 1 to 30, column 1 to 30, the first entry of a code before the second). The
// converter turns the scene by the last one.
std::vector<start_element> start_elements(const track::track_map& map,
                                          const track::element_table& table);

// Lines ending in CR LF, first one per element code that the track uses and
// that is not in the list (not_in_list), in
// ascending code order, with its cells in the order the converter meets
// them (row 1 to 30, column 1 to 30):
//   Element code 60 is not in the element list; cells (column,row): (15,14)
// Then one line per start element (start_elements), in their order:
//   Start element at cell (8,17): code 70, quarter turns 0
// or "No start element" when there is none.
std::string element_report(const track::track_map& map, const track::element_table& table);

} // namespace tracktext
