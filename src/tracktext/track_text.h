// The text form of a track file: every byte of any file, as a map to read and
// edit.
//
//     trk2scene-track 1          the header: format name and version
//     size 1801                  optional: the file's length in bytes
//     elements                   the element layer: 30 rows of 30 codes
//       0   0   4 ...            row 1 (north) first, column 1 (west) first
//     unused 0                   optional: the byte at offset 900
//     terrain                    the terrain layer, laid out like the elements
//       1   1   1 ...
//     tail                       optional: the bytes past offset 1800, any
//     7 7 7                      number of codes per line
//
// Codes are decimal numbers 0 to 255, separated by blanks or tabs. A '#'
// starts a comment that runs to the end of its line; blank lines are ignored;
// a line may end in LF or CR LF. Both layers are written as a map is read,
// whatever their order in the file: the top row is grid row 1, the north
// edge. Without `size` the file has 1801 bytes plus the tail; without
// `unused` the byte at offset 900 is 0. A file shorter than 1801 bytes keeps
// the grids whole: every code at or past its end is 255, as the converter
// reads it, and must be written so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tracktext {

// The header's first word and the one version this code reads and writes.
constexpr std::string_view format_name = "trk2scene-track";
constexpr int format_version = 1;

// The largest track file the text form holds, 1 MiB: the most trk2txt reads
// and txt2trk writes (a track file has 1801 bytes; the rest is kept, not
// used). `size` is at most this, and so is the file a tail makes.
constexpr std::size_t max_track_bytes = std::size_t{1} << 20;

// The largest track text txt2trk reads, 16 MiB: the text trk2txt writes of
// the largest track file takes under 5 MiB, the rest leaves room for
// comments.
constexpr std::size_t max_text_bytes = std::size_t{16} << 20;

// The text form of the file `bytes` (any length), with LF line ends.
std::string track_to_text(std::string_view bytes);

// The file described by `text`. Fails through platform::fail with
// "File '<name>', line L, column C: <what was expected>\r\n" on the first
// fault; L and C count from 1, C in bytes, both in 64 bits. Memory grows with
// the file described, not with the length of a line of the text.
std::string text_to_track(std::string_view text, std::string_view name);

} // namespace tracktext
