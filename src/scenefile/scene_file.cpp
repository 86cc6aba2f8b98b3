#include "scenefile/scene_file.h"

#include "numbers/decimal.h"
#include "platform/failure.h"
#include "scenefile/plain_object_line.h"
#include "scenefile/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    std::uint64_t v = 0;
    if (numbers::read_unsigned(digits, SIZE_MAX, v) != numbers::reading::ok) {
        return false;
    }
    value = static_cast<std::size_t>(v);
    return true;
}

// The worse of two readings: malformed before out of range before ok.
text::number_status worse(text::number_status a, text::number_status b) {
    using text::number_status;
    if (a == number_status::malformed || b == number_status::malformed) {
        return number_status::malformed;
    }
    if (a == number_status::out_of_range || b == number_status::out_of_range) {
        return number_status::out_of_range;
    }
    return number_status::ok;
}

[[noreturn]] void fail_at(const std::string& name, std::int64_t line, const std::string& what) {
    platform::fail(platform::format("File '%s', line %lld: %s\r\n", name.c_str(),
                                    static_cast<long long>(line), what.c_str()));
}

// Nine fields "model z x y 0 0 angle kind 0": the model and the kind whole
// numbers, the others decimal numbers.
void parse_object_line(const text::line_span& line, scene_object& out, const std::string& name) {
    std::string_view f[9];
    text::number_status status[9] = {};
    const bool nine = text::split_fields(line.text, f, 9) == 9;
    text::number_status all = text::number_status::ok;
    if (nine) {
        double ignored = 0;
        double* const numbers[9] = {nullptr,  &out.z,     &out.x,  &out.y,  &ignored,
                                    &ignored, &out.angle, nullptr, &ignored};
        for (std::size_t i = 0; i < 9; ++i) {
            status[i] = numbers[i] == nullptr ? text::whole_int(f[i], i == 0 ? out.model : out.kind)
                                              : text::whole_number(f[i], *numbers[i]);
            all = worse(all, status[i]);
        }
    }
    if (!nine || all == text::number_status::malformed) {
        fail_at(name, line.number,
                "object line 'model z x y 0 0 angle kind 0' expected, found '" +
                    text::quoted(line.text) + "'");
    }
    if (all == text::number_status::out_of_range) {
        for (std::size_t i = 0; i < 9; ++i) {
            if (status[i] == text::number_status::out_of_range) {
                fail_at(name, line.number, text::out_of_range(f[i], i == 0 || i == 7));
            }
        }
    }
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

void parse_header_line(const text::line_span& line, const header_line& h, double* values,
                       const std::string& name) {
    std::string_view f[4];
    const std::size_t count = text::split_fields(line.text, f, 4);
    bool good = count == static_cast<std::size_t>(h.numbers) + 1 && f[0] == h.keyword;
    for (int i = 0; good && i < h.numbers; ++i) {
        const std::string_view field = f[static_cast<std::size_t>(i) + 1];
        const text::number_status status = text::whole_number(field, values[i]);
        if (status == text::number_status::out_of_range) {
            fail_at(name, line.number, text::out_of_range(field, false));
        }
        good = status == text::number_status::ok;
    }
    if (!good) {
        fail_at(name, line.number,
                std::string("'") + h.pattern + "' expected, found '" + text::quoted(line.text) +
                    "'");
    }
}

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Where the file's lines end: the last byte must be a LF.
void check_line_ends(std::string_view text, const std::string& name) {
    if (text.empty() || text.back() == '\n') {
        return;
    }
    if (text.back() == '\r' ||
        (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos)) {
        platform::fail(platform::format(
            "File '%s': lines end in a carriage return alone (CR); LF or CR LF expected\r\n",
            name.c_str()));
    }
    platform::fail(
        platform::format("File '%s': line end expected at the end of the file\r\n", name.c_str()));
}

// The count line, found from the end, and what follows it.
struct count_line {
    std::size_t start = 0;   // offset of its first byte
    std::size_t next = 0;    // offset of the line behind it
    std::string_view text;   // without its line end
    std::string_view digits; // of the count
    std::size_t following = 0;
};

// The last line that ends in "objects <digits>". Only lines with an 's' in
// them can, and of those only at the last 's' of the line, so the search goes
// from one line's last 's' to the next one's, eight bytes at a time, each
// line looked at once however many 's' it holds.
bool find_count_line(std::string_view text, count_line& out) {
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t end = text.size();
    for (;;) {
        const std::size_t s = text::last_byte(text, end, 's');
        if (s == npos) {
            return false;
        }
        const std::size_t before = text::last_byte(text, s, '\n');
        const std::size_t start = before == npos ? 0 : before + 1;
        const std::size_t line_end = std::min(text.find('\n', s), text.size());
        const std::size_t next = line_end == text.size() ? line_end : line_end + 1;
        std::string_view line = text.substr(start, line_end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view digits = count_digits(line);
        if (!digits.empty()) {
            out.start = start;
            out.next = next;
            out.text = line;
            out.digits = digits;
            out.following = text::count_line_feeds(text.substr(next));
            return true;
        }
        end = start;
    }
}

// How many of the lines of `text` hold nothing but blanks.
std::size_t blank_lines(std::string_view text) {
    text::line_reader lines(text, 1);
    text::line_span line;
    std::size_t blank = 0;
    while (lines.next(line)) {
        blank += is_blank(line.text) ? 1 : 0;
    }
    return blank;
}

// The count line, which must be followed by as many object lines as it
// says; its line number in `number`.
count_line checked_count_line(std::string_view text, const std::string& name,
                              std::int64_t& number) {
    // Object lines hold numbers only, so the last line that ends in
    // "objects <digits>" is the count line, also when the model library's
    // last line runs into it.
    count_line count;
    if (!find_count_line(text, count)) {
        platform::fail(platform::format(
            "File '%s': count line 'objects N' expected, followed by N object lines\r\n",
            name.c_str()));
    }
    number = 1 + static_cast<std::int64_t>(text::count_line_feeds(text.substr(0, count.start)));
    std::size_t expected = 0;
    if (!count_value(count.digits, expected) || expected != count.following) {
        std::string found = std::to_string(count.following);
        const std::size_t blank = blank_lines(text.substr(count.next));
        if (blank > 0) {
            found += " lines, " + std::to_string(blank) + " of them empty";
        }
        fail_at(name, number,
                "'objects " + text::quoted(count.digits) +
                    "' must be followed by as many object lines, found " + found);
    }
    return count;
}

// The six lighting lines into `light`; returns where the library starts.
std::size_t read_header(std::string_view text, const count_line& count, const std::string& name,
                        lighting& light) {
    double* const fields[6] = {&light.ambient, &light.headlight, &light.directional,
                               light.lightdir, light.background, light.clfactors};
    text::line_reader lines(text, 1);
    text::line_span line;
    for (std::size_t i = 0; i < std::size(header_lines); ++i) {
        // A count line among the first six lines leaves the header short.
        if (!lines.next(line) || line.text.data() >= text.data() + count.start) {
            fail_at(name, static_cast<std::int64_t>(i) + 1,
                    std::string("'") + header_lines[i].pattern + "' expected, found '" +
                        text::quoted(line.text) + "'");
        }
        parse_header_line(line, header_lines[i], fields[i], name);
    }
    return lines.offset();
}

// The object lines behind the count line (line `count_number`).
std::vector<scene_object> read_objects(std::string_view text, const count_line& count,
                                       std::int64_t count_number, const std::string& name) {
    std::vector<scene_object> objects;
    // Room for the object lines the rest of the file can hold (an object
    // line takes 18 bytes at least), however many the count line claims.
    constexpr std::size_t shortest_object_line = 18;
    objects.reserve(std::min(count.following, (text.size() - count.start) / shortest_object_line));
    const char* const end = text.data() + text.size();
    const char* p = text.data() + count.next;
    std::int64_t number = count_number + 1;
    while (p != end) {
        scene_object o;
        o.line = number++;
        if (const char* next = read_plain_object_line(p, end, o)) {
            p = next;
        } else {
            text::line_reader lines(std::string_view(p, static_cast<std::size_t>(end - p)), o.line);
            text::line_span line;
            lines.next(line);
            parse_object_line(line, o, name);
            p += lines.offset();
        }
        objects.push_back(o);
    }
    return objects;
}

} // namespace

scene read_scene(std::string_view text, const std::string& name) {
    check_line_ends(text, name);
    std::int64_t count_number = 0;
    const count_line count = checked_count_line(text, name, count_number);
    scene s;
    // The library: from the line behind the header up to the word "objects"
    // of the count line.
    const std::size_t library_start = read_header(text, count, name, s.light);
    const std::size_t library_end =
        count.start + count.text.size() - count.digits.size() - count_word.size();
    s.library = std::string(text.substr(library_start, library_end - library_start));
    s.library_line = 7;
    s.objects = read_objects(text, count, count_number, name);
    return s;
}

} // namespace scenefile
