// The cells of a track file read and changed, byte for byte where the track
// layout (track/track_map.h) keeps them.
//
// Any bytes are a track file: a short one reads as code 255 past its end,
// and the bytes past offset 1800 are kept but never read. A change touches
// the changed cell's byte and nothing else, so that the file and its text
// form (tracktext/track_text.h) change in that one code.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace trackedit {

// The two layers of a track, each one code per cell.
enum class layer { element, terrain };

// One cell changed: cell (column, row), both 1..30, gets `code` (0..255) on
// layer `which`.
struct cell_change {
    int column = 0;
    int row = 0;
    layer which = layer::element;
    int code = 0;
};

// The codes of every cell of the track file `bytes`, as the converter reads
// them: 1800 bytes, first the element codes of row 1 (the north edge) to row
// 30, each row from column 1 (the west edge) to column 30, then the terrain
// codes in the same order; a cell whose byte lies past the end of `bytes`
// holds 255.
std::string cell_codes(std::string_view bytes);

// The track file `bytes` with `changes` made one after the other: the byte
// of each changed cell (element_offset or terrain_offset of track_map.h)
// holds its code, and every other byte stays as it was. A file too short to
// hold a changed cell's byte grows up to and including that byte, the bytes
// it gains before it holding 255, which is what cells past its end read as:
// every other cell reads as before, and a file grows no further than the
// 1801 bytes of a whole track. Fails through platform::fail, before anything
// is changed, with
//   "Cell (C,R) is outside the grid: columns and rows run from 1 to 30\r\n"
//   "Code N is not a cell code: codes run from 0 to 255\r\n"
// for the first change that names such a cell or code.
std::string with_cells(std::string_view bytes, std::span<const cell_change> changes);

// A new track file of 1801 bytes whose every cell holds element code 0 (the
// empty cell) and terrain code `terrain`, the byte at offset 900 0. Fails
// as check_code for a code outside 0..255.
std::string new_track(int terrain);

// Fail through platform::fail with the messages of with_cells unless
// (column, row) is a cell of the grid, or `code` a cell code (0..255).
void check_cell(int column, int row);
void check_code(int code);

// The offset of the byte of cell (column, row) on layer `which` in a track
// file (both 1..30).
std::size_t cell_offset(int column, int row, layer which);

} // namespace trackedit
