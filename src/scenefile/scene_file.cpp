#include "scenefile/scene_file.h"

#include "platform/failure.h"
#include "scenefile/text_lines.h"

#include <charconv>
#include <cstddef>
#include <string>

namespace scenefile {

namespace {

using text::line_span;

constexpr std::string_view count_word = "objects ";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of the count when `line` ends in "objects <digits>", else empty.
std::string_view count_digits(std::string_view line) {
    std::size_t first_digit = line.size();
    while (first_digit > 0 && is_digit(line[first_digit - 1])) {
        --first_digit;
    }
    if (first_digit == line.size() || first_digit < count_word.size() ||
        line.substr(first_digit - count_word.size(), count_word.size()) != count_word) {
        return {};
    }
    return line.substr(first_digit);
}

// The count as a number of lines; false when it is too large to be one.
bool count_value(std::string_view digits, std::size_t& value) {
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// Nine fields "model z x y 0 0 angle kind 0": the model and the kind whole
// numbers, the others decimal numbers.
bool parse_object_line(std::string_view line, scene_object& out) {
    std::string_view f[9];
    if (text::split_fields(line, f, 9) != 9) {
        return false;
    }
    double ignored = 0;
    return text::whole_int(f[0], out.model) && text::whole_number(f[1], out.z) &&
           text::whole_number(f[2], out.x) && text::whole_number(f[3], out.y) &&
           text::whole_number(f[4], ignored) && text::whole_number(f[5], ignored) &&
           text::whole_number(f[6], out.angle) && text::whole_int(f[7], out.kind) &&
           text::whole_number(f[8], ignored);
}

// The six lighting lines: a keyword and its numbers.
struct header_line {
    const char* keyword;
    const char* pattern; // as named in the message
    int numbers;
};
constexpr header_line header_lines[6] = {
    {"ambient", "ambient A", 1},           {"headlight", "headlight H", 1},
    {"directional", "directional D", 1},   {"lightdir", "lightdir X Y Z", 3},
    {"background", "background R G B", 3}, {"clfactors", "clfactors R G B", 3},
};

bool parse_header_line(std::string_view line, const header_line& h, double* values) {
    const std::vector<std::string_view> f = text::fields_of(line);
    if (f.size() != static_cast<std::size_t>(h.numbers) + 1 || f[0] != h.keyword) {
        return false;
    }
    for (int i = 0; i < h.numbers; ++i) {
        if (!text::whole_number(f[static_cast<std::size_t>(i) + 1], values[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

scene read_scene(std::string_view text, const std::string& name) {
    if (!text.empty() && text.back() != '\n') {
        platform::fail(platform::format("File '%s': line end expected at the end of the file\r\n",
                                        name.c_str()));
    }
    const std::vector<line_span> lines = text::split_lines(text, 1);

    // Object lines hold numbers only, so the last line that ends in
    // "objects <digits>" is the count line, also when the model library's
    // last line runs into it.
    std::size_t count_line = lines.size();
    std::string_view digits;
    for (std::size_t i = lines.size(); i-- > 0;) {
        digits = count_digits(lines[i].text);
        if (!digits.empty()) {
            count_line = i;
            break;
        }
    }
    if (count_line == lines.size()) {
        platform::fail(platform::format(
            "File '%s': count line 'objects N' expected, followed by N object lines\r\n",
            name.c_str()));
    }

    const std::size_t found = lines.size() - count_line - 1;
    std::size_t expected = 0;
    if (!count_value(digits, expected) || expected != found) {
        const std::string written(digits);
        platform::fail(platform::format("File '%s', line %d: 'objects %s' must be followed by as "
                                        "many object lines, found %zu\r\n",
                                        name.c_str(), lines[count_line].number, written.c_str(),
                                        found));
    }

    scene s;
    double* const fields[6] = {&s.light.ambient, &s.light.headlight, &s.light.directional,
                               s.light.lightdir, s.light.background, s.light.clfactors};
    constexpr std::size_t header_size = 6;
    for (std::size_t i = 0; i < header_size; ++i) {
        // A count line among the first six lines leaves the header short.
        if (i >= count_line || !parse_header_line(lines[i].text, header_lines[i], fields[i])) {
            platform::fail(platform::format("File '%s', line %d: '%s' expected, found '%s'\r\n",
                                            name.c_str(), lines[i].number, header_lines[i].pattern,
                                            text::quoted(lines[i].text).c_str()));
        }
    }

    // The library: from the line behind the header up to the word "objects"
    // of the count line.
    const auto offset = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - text.data());
    };
    const std::size_t library_start = offset(lines[header_size].text);
    const std::size_t library_end = offset(lines[count_line].text) + lines[count_line].text.size() -
                                    digits.size() - count_word.size();
    s.library = std::string(text.substr(library_start, library_end - library_start));
    s.library_line = lines[header_size].number;

    s.objects.reserve(found);
    for (std::size_t i = count_line + 1; i < lines.size(); ++i) {
        scene_object o;
        o.line = lines[i].number;
        if (!parse_object_line(lines[i].text, o)) {
            platform::fail(platform::format(
                "File '%s', line %d: object line 'model z x y 0 0 angle kind 0' expected, "
                "found '%s'\r\n",
                name.c_str(), lines[i].number, text::quoted(lines[i].text).c_str()));
        }
        s.objects.push_back(o);
    }
    return s;
}

} // namespace scenefile
