/*
 * Fills a track_map from a track file. read_track_file reads at most 1801 bytes and hands however
 * many it got to decode_track, which looks up each cell at its layout offset.
 */
#include "track/track_map.h"

#include "platform/failure.h"
#include "platform/textio.h"

namespace track {

void decode_track(const unsigned char* bytes, std::size_t size, track_map& map) {
    auto byte_at = [&](std::size_t offset) -> std::uint8_t {
        // A byte past the end of a short file reads as 255, so an empty file gives 255 in every
        // cell of both layers.
        return offset < size ? bytes[offset] : 255;
    };
    for (int r = 1; r <= 30; ++r) {
        for (int c = 1; c <= 30; ++c) {
            map.element[c][r] = byte_at(element_offset(c, r));
            map.terrain[c][r] = byte_at(terrain_offset(c, r));
        }
    }
}

void read_track_file(const char* path, track_map& map) {
    unsigned char bytes[track_file_size];
    std::size_t got = 0;
    // got can be less than track_file_size; decode_track uses it as the file's length.
    switch (platform::read_binary_prefix(path, bytes, track_file_size, got)) {
    case platform::read_status::cannot_open:
        platform::fail(platform::format("Could not open '%s'\r\n", path));
    case platform::read_status::read_error:
        platform::fail(platform::format("Could not read '%s'\r\n", path));
    case platform::read_status::ok:
        break;
    }
    decode_track(bytes, got, map);
}

} // namespace track
