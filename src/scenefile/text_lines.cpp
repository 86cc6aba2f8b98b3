#include "scenefile/text_lines.h"

#include "numbers/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace scenefile::text {

namespace {

constexpr std::size_t max_quoted = 80; // longest piece of a bad line quoted in a message

} // namespace

std::vector<line_span> split_lines(std::string_view text, int first_number) {
    std::vector<line_span> lines;
    std::size_t start = 0;
    int number = first_number;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const bool ended = lf != std::string_view::npos;
        std::size_t end = ended ? lf : text.size();
        if (ended && end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back({text.substr(start, end - start), number, ended});
        if (!ended) {
            break;
        }
        start = lf + 1;
        ++number;
    }
    return lines;
}

std::size_t split_fields(std::string_view line, std::string_view* out, std::size_t room) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            if (count < room) {
                out[count] = line.substr(start, i - start);
            }
            ++count;
        }
    }
    return count;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields(split_fields(line, nullptr, 0));
    split_fields(line, fields.data(), fields.size());
    return fields;
}

bool whole_int(std::string_view field, int& out) {
    const auto r = std::from_chars(field.data(), field.data() + field.size(), out);
    return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

namespace {

// "[-]digits[.d[d[d]]]" with at most 15 digits in all: the integer of all the
// digits and the power of ten below it are both exact doubles, so one
// division gives the double nearest to the decimal value, as read_decimal does.
bool short_decimal(std::string_view field, double& out) {
    std::size_t i = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) {
        ++i;
    }
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1; // -1: no point seen
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            if (decimals >= 0) {
                ++decimals;
            }
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15 || decimals == 0 || decimals > 3 ||
        (decimals > 0 && count == decimals)) {
        return false; // leave anything unusual ("5.", ".5", long numbers) to read_decimal
    }
    constexpr double powers[4] = {1, 10, 100, 1000};
    const double v = static_cast<double>(digits) / powers[decimals < 0 ? 0 : decimals];
    out = negative ? -v : v;
    return true;
}

} // namespace

bool whole_number(std::string_view field, double& out) {
    if (short_decimal(field, out)) {
        return std::fabs(out) <= max_magnitude;
    }
    return numbers::read_decimal(field, out) && std::fabs(out) <= max_magnitude;
}

std::string quoted(std::string_view line) {
    std::string out(line.substr(0, max_quoted));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
        }
    }
    if (line.size() > max_quoted) {
        out += "...";
    }
    return out;
}

} // namespace scenefile::text
