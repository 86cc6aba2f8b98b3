/*
 * Scans and splits scene-file text. Byte searches test eight bytes per step through
 * platform::byte_words and finish byte by byte. A line reader keeps only an offset and a line
 * number, a splitter breaks lines into fields at blanks and tabs, and number readers add the
 * scene-file limits to the numbers readers. The message helpers pass every field through quoted
 * before it enters a message.
 */
#include "scenefile/text_lines.h"

#include "platform/byte_words.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace scenefile::text {

namespace byte_words = platform::byte_words;

namespace {

constexpr std::size_t max_quoted = 80; // longest piece of a bad line quoted in a message

} // namespace

std::size_t last_byte(std::string_view text, std::size_t end, char byte) {
    const char* const data = text.data();
    // Steps back one whole eight-byte word while one still fits below end. For end = 19 the words
    // cover [11,19) and [3,11), and the byte loop then checks bytes 2, 1 and 0.
    for (; end >= 8; end -= 8) {
        const std::uint64_t marks =
            byte_words::marks(byte_words::load(data + end - 8), static_cast<unsigned char>(byte));
        if (marks != 0) {
            // The highest mark is the last such byte.
            return end - 1 - static_cast<std::size_t>(std::countl_zero(marks) / 8);
        }
    }
    while (end > 0) {
        if (data[--end] == byte) {
            return end;
        }
    }
    return std::string_view::npos;
}

std::size_t count_line_feeds(std::string_view text) {
    const char* const data = text.data();
    std::size_t count = 0;
    std::size_t i = 0;
    // Written as size - i >= 8 so that the test cannot overflow the way i + 8 could.
    for (; text.size() - i >= 8; i += 8) {
        // One mark a byte, in bit 7: their sum gathered in the top byte
        // (std::popcount would be a call on x86-64 without POPCNT).
        const std::uint64_t marks = byte_words::marks(byte_words::load(data + i), '\n');
        // After the shift each byte holds 0 or 1. Multiplying by a 1 in every byte sums them into
        // the top byte, which reaches at most 8, so nothing carries: two line feeds in a word add
        // 2.
        count += static_cast<std::size_t>(((marks >> 7) * byte_words::every_byte(1)) >> 56);
    }
    for (; i < text.size(); ++i) {
        count += data[i] == '\n' ? 1 : 0;
    }
    return count;
}

bool line_reader::next(line_span& out) {
    if (pos_ >= text_.size()) {
        return false;
    }
    const std::size_t lf = text_.find('\n', pos_);
    const bool ended = lf != std::string_view::npos;
    std::size_t end = ended ? lf : text_.size();
    // Only a CR inside this line and just before a LF is dropped; a CR ending the text stays.
    // "a\r\nb" gives "a" (ended, pos_ 3), then "b" (not ended, pos_ 4).
    if (ended && end > pos_ && text_[end - 1] == '\r') {
        --end;
    }
    out = {text_.substr(pos_, end - pos_), number_, ended};
    pos_ = ended ? lf + 1 : text_.size();
    ++number_;
    return true;
}

std::size_t split_fields(std::string_view line, std::string_view* out, std::size_t room) {
    std::size_t count = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (;;) {
        while (p != end && blank(*p)) {
            ++p;
        }
        if (p == end) {
            return count;
        }
        const char* start = p;
        while (p != end && !blank(*p)) {
            ++p;
        }
        // Fields beyond room are counted but not stored, so a result above room tells the caller
        // that some were dropped.
        if (count < room) {
            out[count] = std::string_view(start, static_cast<std::size_t>(p - start));
        }
        ++count;
    }
}

number_status whole_int(std::string_view field, int& out) {
    std::int64_t v = 0;
    const number_status status = numbers::read_whole(field, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max(), v);
    // out keeps its old value unless the read succeeded.
    if (status == number_status::ok) {
        out = static_cast<int>(v);
    }
    return status;
}

number_status whole_number(std::string_view field, double& out) {
    // A number beyond the range of doubles is a number all the same, only too
    // large for a scene file. (One too small for a double reads as zero.)
    const number_status status = numbers::read_decimal_field(field, out);
    // The negated test also rejects infinity and NaN, since NaN fails every <= comparison.
    if (status == number_status::ok && !(std::fabs(out) <= max_magnitude)) {
        return number_status::out_of_range;
    }
    return status;
}

std::string out_of_range(std::string_view field, bool whole) {
    if (whole) {
        return "whole number '" + quoted(field) +
               "' out of range, whole numbers are -2147483648 to 2147483647";
    }
    return "number '" + quoted(field) + "' out of range, numbers are at most " +
           max_magnitude_text + " in size";
}

std::string quoted(std::string_view line) {
    std::string out(line.substr(0, max_quoted));
    for (char& c : out) {
        // Bytes from 127 up, as well as control bytes, become '?'.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
            c = '?';
        }
    }
    if (line.size() > max_quoted) {
        out += "...";
    }
    return out;
}

} // namespace scenefile::text
