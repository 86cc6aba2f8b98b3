/*
 * Judges a decoded track against an element table: which nonzero codes have no model in either
 * entry, and where objects of scenefile::start_model are placed. start_elements takes the
 * converter's walk order from for_each_element_object. element_report first groups the cells of
 * each unlisted code, then appends one line per start element, so the two checks always appear in
 * that order.
 */
#include "tracktext/element_check.h"

#include "scenefile/scene_format.h"
#include "track/element_pass.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tracktext {

using track::element_table;
using track::for_each_element_object;
using track::placed_object;
using track::track_map;

namespace {

std::string cell(int c, int r) {
    char buf[16];
    // The buffer holds "(c,r)" for two grid numbers with room to spare; snprintf truncates rather
    // than overruns.
    std::snprintf(buf, sizeof buf, "(%d,%d)", c, r);
    return buf;
}

} // namespace

bool not_in_list(const element_table& table, int code) {
    // Both entries must place nothing. A code whose first entry has model 0 but whose second has
    // model 10 still counts as listed.
    return code != 0 && table.entry[code][0].model == 0 && table.entry[code][1].model == 0;
}

std::vector<start_element> start_elements(const track_map& map, const element_table& table) {
    std::vector<start_element> starts;
    for_each_element_object(map, table, [&](int c, int r, int entry, const placed_object& s) {
        if (s.model == scenefile::start_model) {
            const int e = map.element[c][r];
            // `entry` says which of the code's two entries placed the start object, so the quarter
            // turns come from that entry and not always from the first.
            starts.push_back({c, r, e, table.entry[e][entry].turns});
        }
    });
    return starts;
}

std::string element_report(const track_map& map, const element_table& table) {
    // One string per code byte. Each unlisted cell appends " (c,r)" in scan order, so an empty
    // string means the code is unused or listed.
    std::vector<std::string> cells(256);
    for (int r = 1; r <= 30; ++r) {
        for (int c = 1; c <= 30; ++c) {
            const int e = map.element[c][r];
            if (not_in_list(table, e)) {
                std::string& list = cells[static_cast<std::size_t>(e)];
                list += ' ';
                list += cell(c, r);
            }
        }
    }
    std::string out;
    for (int e = 1; e < 256; ++e) {
        if (!cells[static_cast<std::size_t>(e)].empty()) {
            out += "Element code " + std::to_string(e) +
                   " is not in the element list; cells (column,row):" +
                   cells[static_cast<std::size_t>(e)] + "\r\n";
        }
    }
    const std::vector<start_element> starts = start_elements(map, table);
    for (const start_element& s : starts) {
        out += "Start element at cell " + cell(s.column, s.row) + ": code " +
               std::to_string(s.code) + ", quarter turns " + std::to_string(s.turns) + "\r\n";
    }
    // Said only when the walk found no start object at all.
    if (starts.empty()) {
        out += "No start element\r\n";
    }
    return out;
}

} // namespace tracktext
