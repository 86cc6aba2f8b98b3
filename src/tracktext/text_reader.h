// The reader of the text form (track_text.h): the file a text describes, and
// where in the text each of its codes stands, for changing a text in place
// (text_changes.h).
#pragma once

#include "platform/failure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tracktext {

// A word of the text: its bytes [begin, begin + length). Length 0 for none.
struct text_span {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// A text read, with the places of its codes when they were asked for.
struct text_reading {
    // The file the text describes, as text_to_track gives it.
    std::string bytes;
    // The places below, filled only when read_track_text is asked for them.
    // The code of each of the file's first 1801 bytes (the index is the
    // offset): the 1800 codes of the two layers always, the byte at offset
    // 900 where the text has an `unused` line; bytes of the tail are left
    // out.
    std::vector<text_span> codes;
    // The number of the `size` line, where there is one.
    text_span size;
    // Where the line after the header line starts (the text's length when
    // the header line is its last line), and whether the header line ends in
    // CR LF.
    std::size_t after_header = 0;
    bool crlf = false;
    // Where the line of the keyword `terrain` starts.
    std::size_t terrain_line = 0;
};

// Where a text cannot be read: the failure read_track_text throws at a place
// of the text, its message as txt2trk prints it ("File '<name>', line L,
// column C: ...\r\n") and that line and column (of bytes, from 1) as
// numbers, for an editor that takes the reader there. A failure that is not
// at a place (a text too large to read) is a plain platform::failure.
struct text_fault : platform::failure {
    std::int64_t line = 0;
    std::int64_t column = 0;
};

// Reads the text `text` of the file named `name`: the same file and the same
// failures as text_to_track; with `places`, also the places of its codes.
text_reading read_track_text(std::string_view text, std::string_view name, bool places);

} // namespace tracktext
