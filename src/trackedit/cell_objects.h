// What one cell of a track puts into the scene: the objects its terrain code
// and element code give, as the converter writes them.
#pragma once

#include "scenefile/scene_file.h"
#include "track/element_list.h"

#include <vector>

namespace trackedit {

// Which of a cell's objects are asked for.
enum class layers { terrain, element, both };

// The objects of a cell with element code `element` and terrain code
// `terrain` (both 0..255) under the element list `table`, as the scene file
// lists them before the converter turns and moves the whole scene by its
// start element: the terrain's object (track/terrain.h), then the element's
// (track/element_pass.h: its entries, their shifts and turns, the raised and
// sloped variants that the terrain code gives), each renumbered, dropped or
// merged as the gather pass does it (driver/gather.h; a start element's
// angle mirrored there as well), with the companion behind every object of
// model 99 (driver/scene_writer.h, kind 3; the others kind 1). Positions are
// in scene units from the cell's own position, whatever cell it is (x east,
// y north; the cell's square reaches 16 scene units to every side); `line`
// is 0. `which` leaves out the terrain's object or the element's, but the
// element's objects always depend on the terrain code. Fails through
// platform::fail as trackedit::check_code does for a code outside 0..255.
std::vector<scenefile::scene_object> cell_objects(const track::element_table& table, int element,
                                                  int terrain, layers which);

// The objects of the scene that stand on no cell, placed as cell_objects
// places those of cell (1, 30), whose position is the origin of the track:
// the leading object line (driver/scene_writer.h), as it stands before the
// converter turns and moves the scene. (However the scene is turned, it
// stands there relative to the cells.)
std::vector<scenefile::scene_object> ground_objects();

} // namespace trackedit
