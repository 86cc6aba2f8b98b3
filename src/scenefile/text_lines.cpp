#include "scenefile/text_lines.h"

#include <charconv>
#include <cmath>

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

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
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
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

bool whole_int(std::string_view field, int& out) {
    const auto r = std::from_chars(field.data(), field.data() + field.size(), out);
    return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

bool whole_number(std::string_view field, double& out) {
    const auto r = std::from_chars(field.data(), field.data() + field.size(), out,
                                   std::chars_format::fixed | std::chars_format::scientific);
    return r.ec == std::errc() && r.ptr == field.data() + field.size() &&
           std::fabs(out) <= max_magnitude;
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
