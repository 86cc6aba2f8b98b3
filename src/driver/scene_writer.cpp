#include "driver/scene_writer.h"

#include "driver/library_text.h"
#include "numbers/fixed.h"
#include "numbers/number_memo.h"
#include "platform/failure.h"
#include "platform/textio.h"
#include "scenefile/scene_format.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

namespace driver {

namespace {

constexpr const char* lighting_header = "ambient 0.5\n"
                                        "headlight 0.3\n"
                                        "directional 0.5\n"
                                        "lightdir -1.0 0.4 0.6\n"
                                        "background 140 180 210\n"
                                        "clfactors 1.0 1.0 1.0\n";

using scenefile::leading_model;
using scenefile::model_with_companion;
constexpr float leading_distance = 480.0f;
constexpr double leading_height = -0.05;

// Room for any object line: a model number and four fields made of floats
// (sums of two, or a float times 480 plus one), all below 10^42, each with
// sign, point and decimals, and the literal parts (about 220 bytes), and for
// the 23 bytes that a number_memo copies at once after the last of them.
constexpr std::size_t line_room = 320;

char* put_int(char* out, std::int32_t v) {
    return std::to_chars(out, out + 16, v).ptr;
}

// How a line ends: a line feed (the text as read) or a carriage return and a
// line feed (the file).
enum class line_end { lf, crlf };

char* put_line_end(char* p, line_end eol) {
    if (eol == line_end::crlf) {
        *p++ = '\r';
    }
    *p++ = '\n';
    return p;
}

// Numbers with three decimals, as the object lines have them, each distinct
// one printed once.
char* put_three_decimals(char* out, double v) {
    return numbers::put_fixed(out, v, 3);
}
using three_decimals = numbers::number_memo<decltype(&put_three_decimals)>;

// "<model> <z> <x> <y> 0 0 <angle> <kind> 0" and the line end `eol`,
// formatted at `line`, which has room for line_room bytes, the numbers
// through `numbers`; returns the end.
char* format_line(char* line, three_decimals& numbers, std::int32_t model, double z, double x,
                  double y, double angle, char kind, line_end eol) {
    char* p = put_int(line, model);
    *p++ = ' ';
    p = numbers.put(p, z);
    *p++ = ' ';
    p = numbers.put(p, x);
    *p++ = ' ';
    p = numbers.put(p, y);
    std::memcpy(p, " 0 0 ", 5);
    p += 5;
    p = numbers.put(p, angle);
    *p++ = ' ';
    *p++ = kind;
    std::memcpy(p, " 0", 2);
    p += 2;
    return put_line_end(p, eol);
}

void copy_library(const char* library, platform::text_writer& out) {
    library_text in(library);
    for (std::string_view run = in.next_run(); !run.empty(); run = in.next_run()) {
        out.write(run);
    }
}

} // namespace

object_line leading_line(const scene& s) {
    const scene_offsets& off = s.offsets;
    return {leading_model,
            static_cast<double>(off.z) + leading_height,
            static_cast<double>(s.orient.xmul) * static_cast<double>(leading_distance) +
                static_cast<double>(off.x),
            static_cast<double>(s.orient.ymul) * static_cast<double>(leading_distance) +
                static_cast<double>(off.y),
            0.0,
            '1'};
}

void append_fixed(std::string& out, double v, int decimals) {
    char buf[numbers::fixed_room];
    out.append(buf, numbers::put_fixed(buf, v, decimals));
}

namespace {

// Formats the count line and the object lines of `s`, each ending in `eol`,
// one at a time in place: each at `out.room()`, which has room for line_room
// bytes, followed by `out.commit(end)`.
template <class Out> void format_object_lines(const scene& s, line_end eol, Out& out) {
    const scene_list& list = s.list;
    int with_companion = 0;
    for (int k = 0; k < list.kept; ++k) {
        with_companion += list.model[static_cast<std::size_t>(k)] == model_with_companion;
    }
    char* line = out.room();
    std::memcpy(line, "objects ", 8);
    char* end = put_int(line + 8, list.kept + with_companion + 1);
    out.commit(put_line_end(end, eol));

    // A scene's positions, heights and turns are few: each is printed once.
    three_decimals numbers(put_three_decimals);
    const object_line lead = leading_line(s);
    out.commit(format_line(out.room(), numbers, lead.model, lead.z, lead.x, lead.y, lead.angle,
                           lead.kind, eol));
    for_each_object_line(s, [&](const object_line& o) {
        out.commit(format_line(out.room(), numbers, o.model, o.z, o.x, o.y, o.angle, o.kind, eol));
    });
}

// The lines as a text of their own (each made in a line of room, then added).
struct lines_in_text {
    std::string& text;
    char line[line_room];
    char* room() { return line; }
    void commit(const char* end) { text.append(line, static_cast<std::size_t>(end - line)); }
};

// The lines straight in the writer's buffer, with the file's own line ends.
struct lines_in_file {
    platform::text_writer& out;
    char* room() { return out.room(line_room); }
    void commit(const char* end) { out.commit(end); }
};

} // namespace

std::string object_lines(const scene& s) {
    std::string text;
    text.reserve(static_cast<std::size_t>(s.list.kept + 2) * 48); // lines run to about 45 bytes
    lines_in_text lines{text, {}};
    format_object_lines(s, line_end::lf, lines);
    return text;
}

void write_scene(const char* path, const scene& s, const char* library) {
    platform::text_writer out;
    if (!out.open(path)) {
        platform::fail(platform::format("Could not open '%s'\r\n", path));
    }
    out.write(lighting_header);
    copy_library(library, out);
    // Made straight in the writer's buffer, line by line: no copy at all.
    lines_in_file lines{out};
    format_object_lines(s, line_end::crlf, lines);
    if (!out.close()) {
        platform::fail(platform::format("Could not write '%s'\r\n", path));
    }
}

} // namespace driver
