/*
 * Converts a track file to its text form and back. track_to_text writes the header, the
 * explanatory comments and the `size` line. It then writes the element layer, the `unused` byte,
 * the terrain layer and any bytes past offset 1800, all built with the helpers above it.
 * text_to_track only calls read_track_text without places and keeps the bytes. Offsets at or past
 * the end of a short file are written as 255, so both grids always stay whole.
 */
#include "tracktext/track_text.h"

#include "track/track_map.h"
#include "tracktext/text_reader.h"

#include <cstdio>
#include <string>

namespace tracktext {

namespace {

constexpr int grid = 30;
constexpr std::size_t whole_file = track::track_file_size; // 1801

// "%3u" pads each code to three columns, so 4 becomes "  4" and every code from 0 to 255 takes the
// same width.
void append_code(std::string& out, unsigned code) {
    char buf[8];
    const int n = std::snprintf(buf, sizeof buf, "%3u", code);
    out.append(buf, static_cast<std::size_t>(n));
}

// "# " and the column numbers, each over its code in the rows below.
void append_ruler(std::string& out) {
    out += "#";
    // The ruler begins with "#" and the rows begin with two blanks. A blank plus a three-wide
    // number therefore ends each column label exactly above its code: "#   1" and "    4" both end
    // at column 5.
    for (unsigned c = 1; c <= grid; ++c) {
        out += ' ';
        append_code(out, c);
    }
    out += '\n';
}

// One layer, row 1 first; `offset(c, r)` is where a cell's code stands.
template <class Offset> void append_layer(std::string& out, std::string_view bytes, Offset offset) {
    append_ruler(out);
    for (int r = 1; r <= grid; ++r) {
        out += "  ";
        for (int c = 1; c <= grid; ++c) {
            // `offset` maps a column and a row, both counted from 1, to the byte offset of that
            // cell in the file.
            const std::size_t at = offset(c, r);
            if (c > 1) {
                out += ' ';
            }
            // A cell past the end of a short file is written as 255, the value it is read as.
            append_code(out, at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 255u);
        }
        out += "  # row " + std::to_string(r) + '\n';
    }
}

} // namespace

std::string track_to_text(std::string_view bytes) {
    std::string out;
    out += std::string(format_name) + ' ' + std::to_string(format_version) + '\n';
    out += "# A track file as text: codes 0 to 255 in decimal; '#' starts a comment.\n"
           "# Both layers read like a map: row 1 (north) at the top, column 1 (west)\n"
           "# at the left.\n";
    // For example, a 500-byte file gets this note, and every later code in both grids reads 255.
    if (bytes.size() < whole_file) {
        out += "# The file ends after " + std::to_string(bytes.size()) +
               " bytes: every code from that offset on reads as 255.\n";
    }
    // `size` is written for every file, even one of exactly 1801 bytes.
    out += "size " + std::to_string(bytes.size()) + "\n\nelements\n";
    append_layer(out, bytes, track::element_offset);
    // The byte at offset 900 gets the same rule: a file ending at or before it is written as
    // `unused 255`.
    const unsigned unused = track::unused_offset < bytes.size()
                                ? static_cast<unsigned char>(bytes[track::unused_offset])
                                : 255u;
    out += "\nunused " + std::to_string(unused) + "\n\nterrain\n";
    append_layer(out, bytes, track::terrain_offset);
    if (bytes.size() > whole_file) {
        out += "\ntail\n";
        // The tail is written 30 codes to a line, each line labelled with its first offset. An
        // 1850-byte file gives lines at offsets 1801 and 1831, and the second line holds 19 codes.
        for (std::size_t at = whole_file; at < bytes.size(); at += grid) {
            out += "  ";
            for (std::size_t i = at; i < bytes.size() && i < at + grid; ++i) {
                if (i > at) {
                    out += ' ';
                }
                append_code(out, static_cast<unsigned char>(bytes[i]));
            }
            out += "  # offset " + std::to_string(at) + '\n';
        }
    }
    return out;
}

std::string text_to_track(std::string_view text, std::string_view name) {
    // Any fault in the text leaves here as read_track_text's failure; no partial file is returned.
    return read_track_text(text, name, false).bytes;
}

} // namespace tracktext
