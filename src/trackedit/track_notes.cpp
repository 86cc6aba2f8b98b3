/*
 * Decodes a track file once into a track_map and joins three notes, each empty or one line ending
 * in CR LF, in a fixed order: the file length, the start elements, then the element codes the
 * table lacks. The result is empty only when all three are empty.
 */
#include "trackedit/track_notes.h"

#include "track/track_map.h"
#include "tracktext/element_check.h"

#include <array>
#include <string>
#include <vector>

namespace trackedit {

using track::track_file_size;

namespace {

// Empty only when the length is exactly track_file_size. Otherwise the line says which way the
// converter deals with it: a 1700-byte file gets the "past its end as 255" wording, a 2000-byte
// file the "its first N bytes" wording.
std::string size_note(std::string_view track, std::string_view name) {
    if (track.size() == track_file_size) {
        return {};
    }
    std::string note = "'";
    note.append(name);
    note.append("' is ").append(std::to_string(track.size()));
    note.append(" bytes long, not the ").append(std::to_string(track_file_size));
    note.append(" of a track file: the converter reads ");
    if (track.size() < track_file_size) {
        note.append("every byte past its end as 255");
    } else {
        note.append("its first ").append(std::to_string(track_file_size)).append(" bytes");
    }
    return note.append("\r\n");
}

// One start element is the expected case and gives no note. With several, the cell named is
// starts.back(), the last in the converter's order, because that one turns the scene.
std::string start_note(const std::vector<tracktext::start_element>& starts) {
    if (starts.empty()) {
        return "No start element: the scene is not turned\r\n";
    }
    if (starts.size() == 1) {
        return {};
    }
    const tracktext::start_element& last = starts.back();
    return std::to_string(starts.size()) +
           " start elements: the converter turns the scene by the last it meets, at column " +
           std::to_string(last.column) + ", row " + std::to_string(last.row) + "\r\n";
}

// Counts cells per code in an array indexed by the code byte, over rows then columns 1 to 30.
// Index 0 is never counted because not_in_list excludes code 0, so the listing starts at 1.
// Example: code 7 on three cells and 200 on one gives "7 (3 cells), 200 (1 cell)".
std::string missing_codes_note(const track::track_map& map, const track::element_table& table) {
    std::array<int, 256> cells{};
    for (int r = 1; r <= 30; ++r) {
        for (int c = 1; c <= 30; ++c) {
            const int e = map.element[c][r];
            if (tracktext::not_in_list(table, e)) {
                ++cells[static_cast<std::size_t>(e)];
            }
        }
    }
    std::string list;
    for (std::size_t e = 1; e < cells.size(); ++e) {
        if (cells[e] != 0) {
            list.append(list.empty() ? "" : ", ").append(std::to_string(e));
            list.append(" (").append(std::to_string(cells[e]));
            list.append(cells[e] == 1 ? " cell)" : " cells)");
        }
    }
    return list.empty()
               ? std::string()
               : "Element codes not in the element list, which place nothing: " + list + "\r\n";
}

} // namespace

std::string track_notes(std::string_view track, std::string_view name,
                        const track::element_table& table) {
    track::track_map map;
    // The same decoded map feeds both start_elements and the missing-code count, so the two notes
    // agree on what the converter reads.
    track::decode_track(reinterpret_cast<const unsigned char*>(track.data()), track.size(), map);
    return size_note(track, name) + start_note(tracktext::start_elements(map, table)) +
           missing_codes_note(map, table);
}

} // namespace trackedit
