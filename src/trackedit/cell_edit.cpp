/*
 * Reads and edits the cells of a track file held as a byte string, through the converter's own
 * decoding and offsets. check_cell and check_code guard every change, and with_cells validates all
 * changes before it touches any byte.
 */
#include "trackedit/cell_edit.h"

#include "platform/failure.h"
#include "track/placed_object.h"
#include "track/track_map.h"

namespace trackedit {

using track::grid_cells;
using track::grid_size;

namespace {

// The code decode_track reads past the end, so bytes added when a file grows leave every other
// cell reading as before.
constexpr unsigned char past_the_end = 255;

} // namespace

void check_cell(int column, int row) {
    if (column < 1 || column > grid_size || row < 1 || row > grid_size) {
        platform::fail(platform::format(
            "Cell (%d,%d) is outside the grid: columns and rows run from 1 to 30\r\n", column,
            row));
    }
}

void check_code(int code) {
    if (code < 0 || code > 255) {
        platform::fail(
            platform::format("Code %d is not a cell code: codes run from 0 to 255\r\n", code));
    }
}

std::size_t cell_offset(int column, int row, layer which) {
    return which == layer::element ? track::element_offset(column, row)
                                   : track::terrain_offset(column, row);
}

std::string cell_codes(std::string_view bytes) {
    track::track_map map;
    track::decode_track(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), map);
    std::string codes(2 * static_cast<std::size_t>(grid_cells), '\0');
    for (int r = 1; r <= grid_size; ++r) {
        for (int c = 1; c <= grid_size; ++c) {
            // Example: cell (2, 1) goes to index 1 for its element code and to 901 for its terrain
            // code.
            const std::size_t at = static_cast<std::size_t>(grid_size * (r - 1) + (c - 1));
            codes[at] = static_cast<char>(map.element[c][r]);
            codes[static_cast<std::size_t>(grid_cells) + at] = static_cast<char>(map.terrain[c][r]);
        }
    }
    return codes;
}

std::string new_track(int terrain) {
    check_code(terrain);
    // Every byte starts at 0, so the element layer and byte 900 stay 0 once the terrain bytes are
    // set.
    std::string bytes(track::track_file_size, '\0');
    for (int r = 1; r <= grid_size; ++r) {
        for (int c = 1; c <= grid_size; ++c) {
            bytes[track::terrain_offset(c, r)] = static_cast<char>(terrain);
        }
    }
    return bytes;
}

std::string with_cells(std::string_view bytes, std::span<const cell_change> changes) {
    for (const cell_change& change : changes) {
        check_cell(change.column, change.row);
        check_code(change.code);
    }
    // Changes apply in order, so a later change to the same cell and layer overwrites an earlier
    // one.
    std::string changed(bytes);
    for (const cell_change& change : changes) {
        const std::size_t at = cell_offset(change.column, change.row, change.which);
        // Example: a 10-byte file with a terrain change at (1, 1), offset 901, grows to 902 bytes;
        // bytes 10 to 900 hold 255 and byte 901 the code.
        if (at >= changed.size()) {
            changed.resize(at + 1, static_cast<char>(past_the_end));
        }
        changed[at] = static_cast<char>(change.code);
    }
    return changed;
}

} // namespace trackedit
