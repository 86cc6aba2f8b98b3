#include "scenefile/text_lines.h"

#include "numbers/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace scenefile::text {

namespace {

constexpr std::size_t max_quoted = 80; // longest piece of a bad line quoted in a message

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether all of `field` has the form numbers::read_decimal reads, whatever
// its value: [-] digits [. [digits]] [(e|E) [+|-] digits] or [-] . digits ...
bool looks_like_decimal(std::string_view field) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < field.size() && is_digit(field[i])) {
            ++i;
        }
        return i - from;
    };
    if (i < field.size() && field[i] == '-') {
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < field.size() && field[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == field.size();
}

} // namespace

bool line_reader::next(line_span& out) {
    if (pos_ >= text_.size()) {
        return false;
    }
    const std::size_t lf = text_.find('\n', pos_);
    const bool ended = lf != std::string_view::npos;
    std::size_t end = ended ? lf : text_.size();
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
        if (count < room) {
            out[count] = std::string_view(start, static_cast<std::size_t>(p - start));
        }
        ++count;
    }
}

number_status whole_int(std::string_view field, int& out) {
    const auto r = std::from_chars(field.data(), field.data() + field.size(), out);
    if (r.ptr != field.data() + field.size() || field.empty()) {
        return number_status::malformed;
    }
    if (r.ec == std::errc::result_out_of_range) {
        return number_status::out_of_range;
    }
    return r.ec == std::errc() ? number_status::ok : number_status::malformed;
}

number_status whole_number(std::string_view field, double& out) {
    const auto within = [&out] {
        return std::fabs(out) <= max_magnitude ? number_status::ok : number_status::out_of_range;
    };
    short_number n;
    if (read_short_number(field.data(), field.data() + field.size(), n) ==
            field.data() + field.size() &&
        n.ok) {
        out = n.value;
        return within();
    }
    if (numbers::read_decimal(field, out)) {
        return within();
    }
    // read_decimal refuses a number beyond the range of doubles as it refuses
    // a malformed field; the first is a number all the same, only too large
    // for a scene file. (One too small for a double reads as zero.)
    return looks_like_decimal(field) ? number_status::out_of_range : number_status::malformed;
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
