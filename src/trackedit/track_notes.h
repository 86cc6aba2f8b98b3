// What a reader should know of a file before trusting its scene: the ways
// in which it does not look like a track made for this converter. The
// converter takes any bytes (it reads the first 1801, and a byte past the
// end as 255) and says nothing of these; the page shows them beside its
// messages.
//
// One line each, in this order, each ending in CR LF, none when the file
// looks like a track:
//
// - the length, when it is not 1801 bytes: "'<name>' is N bytes long, not
//   the 1801 of a track file: the converter reads every byte past its end
//   as 255" (shorter) or "... reads its first 1801 bytes" (longer);
// - the start elements (tracktext::start_elements), when there is not one:
//   "No start element: the scene is not turned", or "N start elements: the
//   converter turns the scene by the last it meets, at column C, row R";
// - the element codes the list lacks, in ascending order with their cells
//   counted: "Element codes not in the element list, which place nothing:
//   7 (3 cells), 200 (1 cell)".
#pragma once

#include "track/element_list.h"

#include <string>
#include <string_view>

namespace trackedit {

std::string track_notes(std::string_view track, std::string_view name,
                        const track::element_table& table);

} // namespace trackedit
