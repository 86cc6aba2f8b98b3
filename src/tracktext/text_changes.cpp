#include "tracktext/text_changes.h"

#include "platform/failure.h"
#include "track/track_map.h"
#include "tracktext/text_reader.h"
#include "tracktext/track_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tracktext {

using track::unused_offset;

namespace {

constexpr std::size_t whole_file = track::track_file_size; // 1801

// The byte at `offset` of a file as the converter reads it: 255 past its end.
unsigned code_at(std::string_view bytes, std::size_t offset) {
    return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 255u;
}

// A piece of the text [begin, end) replaced by `by` (an insertion where
// begin == end).
struct edit {
    std::size_t begin;
    std::size_t end;
    std::string by;
};

// The edit that writes `value` in place of the word at `at`: as it stands
// (the number of a keyword line), or right-aligned in the word's width (a
// code of a row), taking blanks from in front of it where it is longer.
edit rewrite(std::string_view text, text_span at, std::size_t value, bool aligned) {
    std::string by = std::to_string(value);
    if (!aligned) {
        return {at.begin, at.begin + at.length, by};
    }
    if (by.size() <= at.length) {
        return {at.begin, at.begin + at.length, std::string(at.length - by.size(), ' ') + by};
    }
    std::size_t blanks = 0;
    while (blanks < at.begin && text[at.begin - blanks - 1] == ' ') {
        ++blanks;
    }
    const std::size_t before_blanks = at.begin - blanks;
    const bool line_start = before_blanks == 0 || text[before_blanks - 1] == '\n';
    const std::size_t free = line_start ? blanks : (blanks > 0 ? blanks - 1 : 0);
    const std::size_t taken = std::min(free, by.size() - at.length);
    return {at.begin - taken, at.begin + at.length, by};
}

std::string line(std::string_view word, std::size_t value, bool crlf) {
    return std::string(word) + ' ' + std::to_string(value) + (crlf ? "\r\n" : "\n");
}

} // namespace

std::string text_with_changes(std::string_view text, std::string_view name, std::string_view before,
                              std::string_view after) {
    const text_reading read = read_track_text(text, name, true);
    const bool tail_kept =
        (before.size() <= whole_file && after.size() <= whole_file) ||
        (before.size() == after.size() && before.substr(whole_file) == after.substr(whole_file));
    if (!tail_kept) {
        platform::fail(platform::format("The track changed in its tail (from offset 1801 on), "
                                        "which '%.*s' is not changed for\r\n",
                                        static_cast<int>(name.size()), name.data()));
    }

    std::vector<edit> edits;
    for (std::size_t offset = 0; offset < whole_file; ++offset) {
        const unsigned code = code_at(after, offset);
        const text_span at = read.codes[offset];
        if (at.length != 0 && code != code_at(before, offset)) {
            edits.push_back(rewrite(text, at, code, offset != unused_offset));
        }
    }
    // Without an `unused` line a text gives the byte at offset 900 as 0.
    const bool unused_changed =
        unused_offset >= before.size() || before[unused_offset] != after[unused_offset];
    if (read.codes[unused_offset].length == 0 && unused_offset < after.size() &&
        after[unused_offset] != 0 && unused_changed) {
        edits.push_back({read.terrain_line, read.terrain_line,
                         line("unused", code_at(after, unused_offset), read.crlf)});
    }
    if (before.size() != after.size()) {
        if (read.size.length != 0) {
            edits.push_back(rewrite(text, read.size, after.size(), false));
        } else {
            edits.push_back(
                {read.after_header, read.after_header, line("size", after.size(), read.crlf)});
        }
    }

    std::sort(edits.begin(), edits.end(),
              [](const edit& a, const edit& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t from = 0;
    for (const edit& e : edits) {
        out.append(text.substr(from, e.begin - from));
        out += e.by;
        from = e.end;
    }
    out.append(text.substr(from));
    // A text edited apart from the track may not take the change.
    text_to_track(out, name);
    return out;
}

} // namespace tracktext
