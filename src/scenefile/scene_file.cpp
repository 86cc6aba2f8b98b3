#include "scenefile/scene_file.h"

#include "platform/failure.h"
#include "scenefile/text_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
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

// The common object line, read in one pass: nine fields of the short form
// (text::read_short_number), the model and the kind whole, read as
// text::whole_number and text::whole_int read them. False for anything else,
// which then takes the general way below.
bool read_plain_object_line(std::string_view line, scene_object& out) {
    const char* p = line.data();
    const char* const end = p + line.size();
    double numbers[7] = {};
    int whole[2] = {};
    for (int field = 0; field < 9; ++field) {
        while (p != end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        text::short_number n;
        p = text::read_short_number(p, end, n);
        if (!n.ok || (p != end && *p != ' ' && *p != '\t')) {
            return false;
        }
        if (field == 0 || field == 7) {
            if (!n.whole) {
                return false;
            }
            whole[field == 0 ? 0 : 1] = static_cast<int>(n.value);
        } else if (std::fabs(n.value) <= text::max_magnitude) {
            numbers[field < 7 ? field - 1 : 6] = n.value;
        } else {
            return false;
        }
    }
    while (p != end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    if (p != end) {
        return false;
    }
    out.model = whole[0];
    out.kind = whole[1];
    out.z = numbers[0];
    out.x = numbers[1];
    out.y = numbers[2];
    out.angle = numbers[5];
    return true;
}

// Nine fields "model z x y 0 0 angle kind 0": the model and the kind whole
// numbers, the others decimal numbers.
void parse_object_line(const text::line_span& line, scene_object& out, const std::string& name) {
    if (read_plain_object_line(line.text, out)) {
        return;
    }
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
    std::string_view text;   // without its line end
    std::string_view digits; // of the count
    std::size_t following = 0;
    std::size_t following_blank = 0;
};

bool find_count_line(std::string_view text, count_line& out) {
    std::size_t end = text.size(); // one past the LF of the line in hand
    while (end > 0) {
        const std::size_t lf = end - 1;
        const std::size_t before = lf == 0 ? std::string_view::npos : text.rfind('\n', lf - 1);
        const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
        std::string_view line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view digits = count_digits(line);
        if (!digits.empty()) {
            out.start = start;
            out.text = line;
            out.digits = digits;
            return true;
        }
        ++out.following;
        out.following_blank += is_blank(line) ? 1 : 0;
        end = start;
    }
    return false;
}

} // namespace

scene read_scene(std::string_view text, const std::string& name) {
    check_line_ends(text, name);

    // Object lines hold numbers only, so the last line that ends in
    // "objects <digits>" is the count line, also when the model library's
    // last line runs into it.
    count_line count;
    if (!find_count_line(text, count)) {
        platform::fail(platform::format(
            "File '%s': count line 'objects N' expected, followed by N object lines\r\n",
            name.c_str()));
    }
    const std::int64_t count_number =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count.start), '\n');

    std::size_t expected = 0;
    if (!count_value(count.digits, expected) || expected != count.following) {
        std::string found = std::to_string(count.following);
        if (count.following_blank > 0) {
            found += " lines, " + std::to_string(count.following_blank) + " of them empty";
        }
        fail_at(name, count_number,
                "'objects " + text::quoted(count.digits) +
                    "' must be followed by as many object lines, found " + found);
    }

    scene s;
    double* const fields[6] = {&s.light.ambient, &s.light.headlight, &s.light.directional,
                               s.light.lightdir, s.light.background, s.light.clfactors};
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

    // The library: from the line behind the header up to the word "objects"
    // of the count line.
    const std::size_t library_start = lines.offset();
    const std::size_t library_end =
        count.start + count.text.size() - count.digits.size() - count_word.size();
    s.library = std::string(text.substr(library_start, library_end - library_start));
    s.library_line = 7;

    // Room for the object lines the rest of the file can hold (an object
    // line takes 18 bytes at least), however many the count line claims.
    constexpr std::size_t shortest_object_line = 18;
    s.objects.reserve(
        std::min(count.following, (text.size() - count.start) / shortest_object_line));
    text::line_reader object_lines(text.substr(count.start), count_number);
    object_lines.next(line); // the count line
    while (object_lines.next(line)) {
        scene_object o;
        o.line = line.number;
        parse_object_line(line, o, name);
        s.objects.push_back(o);
    }
    return s;
}

} // namespace scenefile
