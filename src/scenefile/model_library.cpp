/*
 * Reads the model library at the head of a scene file into numbered, named models made of coloured
 * solids, and supplies each object's model from it or as a placeholder. parse_library hands the
 * text to a one-use parser. The parser skips leading comments and blank lines, and treats the
 * library as ours only when the first remaining line starts with "models". It then reads "model
 * NUMBER NAME" ... "end" blocks, in which each colour line colours the solids after it. Every
 * fault stops through platform::fail with the file name and line number. model_for and notes then
 * rely on the ours flag and the parsed models.
 */
#include "scenefile/model_library.h"

#include "platform/failure.h"
#include "scenefile/text_lines.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

namespace scenefile {

namespace {

using text::line_span;
using text::number_status;

// The fields of a line: the first `room` of them, and how many it has.
struct fields {
    static constexpr std::size_t room = 10; // a slope line has ten
    std::string_view at[room];
    std::size_t count = 0;

    explicit fields(std::string_view line) : count(text::split_fields(line, at, room)) {}
    std::string_view operator[](std::size_t i) const { return at[i]; }
    bool empty() const { return count == 0; }
};

bool is_comment_or_empty(std::string_view line) {
    std::string_view first;
    // Only the first field is split out: a line with no fields is empty, and one whose first field
    // begins with '#' is a comment, so "# x" and "#x" are both comments but "x #y" is not. front()
    // is reached only when a field exists.
    return text::split_fields(line, &first, 1) == 0 || first.front() == '#';
}

// Letters, digits and '-' only, with at least one character: "ramp-2" passes, while "ramp_2" and
// an empty name do not.
bool is_name(std::string_view name) {
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-') {
            return false;
        }
    }
    return !name.empty();
}

// Reads the library's lines one by one; every fault ends in platform::fail.
class parser {
  public:
    // Keeps a reference to the caller's scene name, so the parser must not outlive that string;
    // parse_library builds it as a temporary for a single parse.
    parser(const std::string& scene_name) : scene_name_(scene_name) {}

    [[noreturn]] void fail_at(std::int64_t line, const std::string& what) const {
        platform::fail(platform::format("File '%s', line %lld: %s\r\n", scene_name_.c_str(),
                                        static_cast<long long>(line), what.c_str()));
    }

    // A line without a line end is the library's last, run into the count
    // line "objects N" that follows it in the scene file: the message says
    // so, as the line in the file reads on past what is quoted.
    [[noreturn]] void expected(const line_span& line, const char* what) const {
        fail_at(line.number, std::string(what) + " expected, found '" + text::quoted(line.text) +
                                 "'" +
                                 (line.ended ? ""
                                             : " (the library's last line, which runs into "
                                               "the count line for want of a line end)"));
    }

    // A whole number of a line; out of range is named with the range.
    number_status whole(const line_span& line, std::string_view field, int& out) const {
        // Only out_of_range fails here; malformed comes back to the caller, which then names the
        // form of line it expected.
        const number_status status = text::whole_int(field, out);
        if (status == number_status::out_of_range) {
            fail_at(line.number, text::out_of_range(field, true));
        }
        return status;
    }

    // The numbers of a shape line "<word> n1 ... nk".
    void numbers(const line_span& line, const fields& f, double* v, std::size_t count) const {
        // A wrong field count skips the loop and gives the "needs" message, and so does the first
        // malformed number; an out-of-range number fails with its own message instead. For
        // example, "box 1 2 3" gives "box needs 6 numbers".
        bool good = f.count == count + 1;
        for (std::size_t i = 0; good && i < count; ++i) {
            const number_status status = text::whole_number(f[i + 1], v[i]);
            if (status == number_status::out_of_range) {
                fail_at(line.number, text::out_of_range(f[i + 1], false));
            }
            good = status == number_status::ok;
        }
        if (!good) {
            fail_at(line.number,
                    std::string(f[0]) + " needs " + std::to_string(count) + " numbers");
        }
    }

    solid shape(const line_span& line, const fields& f) const {
        solid s;
        s.line = line.number;
        // Sized for the slope's nine numbers, the most that any shape takes.
        double v[9] = {};
        if (f[0] == "box") {
            numbers(line, f, v, 6);
            s.shape = box_shape{v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (f[0] == "slope") {
            numbers(line, f, v, 9);
            const slope_shape sl{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
            if (sl.x0 > sl.x1 || sl.y0 > sl.y1) {
                fail_at(line.number, "slope needs x0 <= x1 and y0 <= y1");
            }
            if (sl.zsw < sl.zb || sl.zse < sl.zb || sl.znw < sl.zb || sl.zne < sl.zb) {
                fail_at(line.number, "slope needs its four corners at or above zb");
            }
            s.shape = sl;
        } else {
            // block_line sends only box, slope and arc lines here, so whatever is neither a box
            // nor a slope is read as an arc with eight numbers.
            numbers(line, f, v, 8);
            const arc_shape a{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
            if (a.r0 < 0 || a.r0 > a.r1) {
                fail_at(line.number, "arc needs 0 <= r0 <= r1");
            }
            // A sweep of up to a full turn is allowed in either direction: a0 -90 with a1 270
            // passes, while a0 0 with a1 400 fails.
            if (std::fabs(a.a1 - a.a0) > 360) {
                fail_at(line.number, "arc needs a1 - a0 between -360 and 360 degrees");
            }
            s.shape = a;
        }
        return s;
    }

    model_library parse(std::string_view text, std::int64_t first_line) const {
        model_library lib;
        text::line_reader lines(text, first_line);
        line_span line;
        bool more = lines.next(line);
        while (more && is_comment_or_empty(line.text)) {
            more = lines.next(line);
        }
        // Blank text, or a first meaningful line not starting with "models", yields an empty
        // library with ours false rather than a failure; a "models" line with a bad count counts
        // as ours and fails.
        if (!more || fields(line.text)[0] != "models") {
            return lib; // not ours
        }
        lib.ours = true;
        const line_span models_line = line;
        const int announced = models_count(models_line);
        int blocks = 0;
        block open; // the block being read
        while (lines.next(line)) {
            if (is_comment_or_empty(line.text)) {
                continue;
            }
            const fields f(line.text);
            // Outside a block, every line must start one, so a stray "end" or solid line fails as
            // an expected model line.
            if (open.m == nullptr) {
                open = start_block(line, f, lib);
            } else if (f[0] == "end" && f.count == 1) {
                open = {};
                ++blocks;
            } else {
                block_line(line, f, open);
            }
        }
        if (open.m != nullptr) {
            no_end(open);
        }
        // Blocks are counted only as they close, and the total is checked after the last line,
        // against the models line: "models 2" followed by one block fails with "'models 2' but 1
        // model block follows".
        if (blocks != announced) {
            fail_at(models_line.number,
                    "'models " + std::to_string(announced) + "' but " + std::to_string(blocks) +
                        (blocks == 1 ? " model block follows" : " model blocks follow"));
        }
        return lib;
    }

  private:
    // A model block being read: its model, its first line, and the colour
    // of its next solids (none before the first "colour" line).
    struct block {
        // Points into lib.models. No model is added while a block is open, because a "model" line
        // inside a block fails, so no insertion happens while this pointer is held.
        model* m = nullptr;
        std::int64_t first_line = 0;
        std::optional<colour> current;
    };

    // The N of "models N".
    int models_count(const line_span& line) const {
        const fields f(line.text);
        int announced = 0;
        // A negative N is refused like a malformed one: "models -1" fails with "'models N'
        // expected".
        if (f.count != 2 || whole(line, f[1], announced) != number_status::ok || announced < 0) {
            expected(line, "'models N'");
        }
        return announced;
    }

    // "model NUMBER NAME": a new model of the library.
    block start_block(const line_span& line, const fields& f, model_library& lib) const {
        int number = 0;
        if (f[0] != "model" || f.count != 3 || whole(line, f[1], number) != number_status::ok ||
            !is_name(f[2])) {
            expected(line, "'model NUMBER NAME'");
        }
        if (f[2].size() > max_name_length) {
            fail_at(line.number,
                    "model name longer than " + std::to_string(max_name_length) + " characters");
        }
        // Checked before operator[], so a repeated number fails instead of refilling the model of
        // the earlier block.
        if (lib.models.count(number) != 0) {
            fail_at(line.number, "model " + std::to_string(number) + " is defined twice");
        }
        model& m = lib.models[number];
        m.number = number;
        m.name = std::string(f[2]);
        // The colour starts empty in each block, so a colour never carries over from the block
        // before.
        return {&m, line.number, std::nullopt};
    }

    [[noreturn]] void no_end(const block& open) const {
        // Reported at the block's first line, because the missing end may only show at the end of
        // the text.
        fail_at(open.first_line, "model " + std::to_string(open.m->number) + " has no 'end'");
    }

    // A line inside a block but its "end": a colour or a solid.
    void block_line(const line_span& line, const fields& f, block& open) const {
        if (f[0] == "model") {
            no_end(open);
        } else if (f[0] == "colour") {
            open.current = colour_of(line, f);
        } else if (f[0] == "box" || f[0] == "slope" || f[0] == "arc") {
            if (!open.current) {
                fail_at(line.number, std::string(f[0]) + " before the model's first colour");
            }
            solid s = shape(line, f);
            s.col = *open.current;
            open.m->solids.push_back(s);
        } else {
            expected(line, "'colour', 'box', 'slope', 'arc' or 'end'");
        }
    }

    // "colour R G B", each 0 to 255.
    colour colour_of(const line_span& line, const fields& f) const {
        int rgb[3] = {};
        bool whole_numbers = f.count == 4;
        bool in_range = true;
        // whole_numbers turns false only on a malformed field, or on a count other than four, and
        // that stops the loop; an out-of-range field only spoils in_range. So "colour 300 0 0"
        // gets the 0 to 255 message, and "colour red 0 0" gets the whole numbers message.
        for (std::size_t k = 0; whole_numbers && k < 3; ++k) {
            const number_status status = text::whole_int(f[k + 1], rgb[k]);
            whole_numbers = status != number_status::malformed;
            in_range = in_range && status == number_status::ok && rgb[k] >= 0 && rgb[k] <= 255;
        }
        if (!whole_numbers) {
            fail_at(line.number, "colour needs 3 whole numbers");
        }
        if (!in_range) {
            fail_at(line.number, "colour needs numbers from 0 to 255");
        }
        return {rgb[0], rgb[1], rgb[2]};
    }

    const std::string& scene_name_;
};

} // namespace

model_library parse_library(std::string_view text, const std::string& scene_name,
                            std::int64_t first_line) {
    return parser(scene_name).parse(text, first_line);
}

model placeholder(int number) {
    // A colour from the number alone: its bits spread by a multiplicative
    // hash, each channel kept between 64 and 223 so that the tile is neither
    // black nor white.
    const std::uint32_t h = static_cast<std::uint32_t>(number) * 2654435761u;
    const colour c{64 + static_cast<int>((h >> 24) % 160), 64 + static_cast<int>((h >> 16) % 160),
                   64 + static_cast<int>((h >> 8) % 160)};
    model m;
    m.number = number;
    m.name = "placeholder";
    m.solids.push_back({c, box_shape{-16, -16, 0, 16, 16, 1}, 0});
    return m;
}

model model_for(const model_library& library, int number) {
    // Only a library that is ours is searched; otherwise, and for any number it does not define, a
    // placeholder is built fresh. The model is returned by value.
    if (library.ours) {
        const auto it = library.models.find(number);
        if (it != library.models.end()) {
            return it->second;
        }
    }
    return placeholder(number);
}

std::vector<std::string> notes(const model_library& library,
                               const std::vector<scene_object>& objects,
                               const std::string& scene_name) {
    std::vector<std::string> out;
    if (!library.ours) {
        out.push_back(platform::format("Note: the model library in '%s' is not ours; every "
                                       "object is shown as a placeholder\r\n",
                                       scene_name.c_str()));
        return out;
    }
    // A set keeps each missing number once and in ascending order, so the note lists them sorted
    // whatever the order of the objects.
    std::set<int> missing;
    for (const scene_object& o : objects) {
        if (library.models.count(o.model) == 0) {
            missing.insert(o.model);
        }
    }
    if (!missing.empty()) {
        // The first few by name, the rest as a count: the line stays short
        // however many there are.
        std::string list;
        std::size_t named = 0;
        for (const int m : missing) {
            // Example: with missing models 2, 5 and 9 and a limit of 2, the list reads "2, 5 and 1
            // more".
            if (named == max_named_models) {
                break;
            }
            list += (list.empty() ? "" : ", ") + std::to_string(m);
            ++named;
        }
        if (missing.size() > named) {
            list += " and " + std::to_string(missing.size() - named) + " more";
        }
        out.push_back(platform::format(
            "Note: '%s' uses models its library does not define, shown as placeholders: %s\r\n",
            scene_name.c_str(), list.c_str()));
    }
    // Empty when the library is ours and defines the model of every object.
    return out;
}

} // namespace scenefile
