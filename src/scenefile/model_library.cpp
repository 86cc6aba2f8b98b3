#include "scenefile/model_library.h"

#include "platform/failure.h"
#include "scenefile/text_lines.h"

#include <cmath>
#include <cstdint>
#include <set>

namespace scenefile {

namespace {

using text::line_span;

bool is_comment_or_empty(std::string_view line) {
    const std::vector<std::string_view> f = text::fields_of(line);
    return f.empty() || f[0].front() == '#';
}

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
    parser(const std::string& scene_name) : scene_name_(scene_name) {}

    [[noreturn]] void fail_at(int line, const std::string& what) const {
        platform::fail(platform::format("File '%s', line %d: %s\r\n", scene_name_.c_str(), line,
                                        what.c_str()));
    }

    [[noreturn]] void expected(const line_span& line, const char* what) const {
        fail_at(line.number,
                std::string(what) + " expected, found '" + text::quoted(line.text) + "'");
    }

    // The numbers of a shape line "<word> n1 ... nk".
    std::vector<double> numbers(const line_span& line, const std::vector<std::string_view>& f,
                                std::size_t count) const {
        std::vector<double> v(count);
        bool good = f.size() == count + 1;
        for (std::size_t i = 0; good && i < count; ++i) {
            good = text::whole_number(f[i + 1], v[i]);
        }
        if (!good) {
            fail_at(line.number,
                    std::string(f[0]) + " needs " + std::to_string(count) + " numbers");
        }
        return v;
    }

    solid shape(const line_span& line, const std::vector<std::string_view>& f) const {
        solid s;
        s.line = line.number;
        if (f[0] == "box") {
            const std::vector<double> v = numbers(line, f, 6);
            s.shape = box_shape{v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (f[0] == "slope") {
            const std::vector<double> v = numbers(line, f, 9);
            const slope_shape sl{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
            if (sl.x0 > sl.x1 || sl.y0 > sl.y1) {
                fail_at(line.number, "slope needs x0 <= x1 and y0 <= y1");
            }
            if (sl.zsw < sl.zb || sl.zse < sl.zb || sl.znw < sl.zb || sl.zne < sl.zb) {
                fail_at(line.number, "slope needs its four corners at or above zb");
            }
            s.shape = sl;
        } else {
            const std::vector<double> v = numbers(line, f, 8);
            const arc_shape a{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
            if (a.r0 < 0 || a.r0 > a.r1) {
                fail_at(line.number, "arc needs 0 <= r0 <= r1");
            }
            if (std::fabs(a.a1 - a.a0) > 360) {
                fail_at(line.number, "arc needs a1 - a0 between -360 and 360 degrees");
            }
            s.shape = a;
        }
        return s;
    }

    model_library parse(const std::vector<line_span>& lines) const {
        model_library lib;
        std::size_t i = 0;
        while (i < lines.size() && is_comment_or_empty(lines[i].text)) {
            ++i;
        }
        if (i == lines.size() || text::fields_of(lines[i].text)[0] != "models") {
            return lib; // not ours
        }
        lib.ours = true;
        const line_span& models_line = lines[i];
        const std::vector<std::string_view> mf = text::fields_of(models_line.text);
        int announced = 0;
        if (mf.size() != 2 || !text::whole_int(mf[1], announced) || announced < 0) {
            expected(models_line, "'models N'");
        }

        int blocks = 0;
        model* open = nullptr; // the block being read
        int open_line = 0;
        bool has_colour = false;
        colour current;
        for (++i; i < lines.size(); ++i) {
            const line_span& line = lines[i];
            if (is_comment_or_empty(line.text)) {
                continue;
            }
            const std::vector<std::string_view> f = text::fields_of(line.text);
            if (open == nullptr) {
                int number = 0;
                if (f[0] != "model" || f.size() != 3 || !text::whole_int(f[1], number) ||
                    !is_name(f[2])) {
                    expected(line, "'model NUMBER NAME'");
                }
                if (lib.models.count(number) != 0) {
                    fail_at(line.number, "model " + std::to_string(number) + " is defined twice");
                }
                open = &lib.models[number];
                open->number = number;
                open->name = std::string(f[2]);
                open_line = line.number;
                has_colour = false;
            } else if (f[0] == "model") {
                fail_at(open_line, "model " + std::to_string(open->number) + " has no 'end'");
            } else if (f[0] == "end" && f.size() == 1) {
                open = nullptr;
                ++blocks;
            } else if (f[0] == "colour") {
                int rgb[3] = {};
                bool whole = f.size() == 4;
                for (std::size_t k = 0; whole && k < 3; ++k) {
                    whole = text::whole_int(f[k + 1], rgb[k]);
                }
                if (!whole) {
                    fail_at(line.number, "colour needs 3 whole numbers");
                }
                for (const int v : rgb) {
                    if (v < 0 || v > 255) {
                        fail_at(line.number, "colour needs numbers from 0 to 255");
                    }
                }
                current = {rgb[0], rgb[1], rgb[2]};
                has_colour = true;
            } else if (f[0] == "box" || f[0] == "slope" || f[0] == "arc") {
                if (!has_colour) {
                    fail_at(line.number, std::string(f[0]) + " before the model's first colour");
                }
                solid s = shape(line, f);
                s.col = current;
                open->solids.push_back(s);
            } else {
                expected(line, "'colour', 'box', 'slope', 'arc' or 'end'");
            }
        }
        if (open != nullptr) {
            fail_at(open_line, "model " + std::to_string(open->number) + " has no 'end'");
        }
        if (blocks != announced) {
            fail_at(models_line.number,
                    "'models " + std::to_string(announced) + "' but " + std::to_string(blocks) +
                        (blocks == 1 ? " model block follows" : " model blocks follow"));
        }
        return lib;
    }

  private:
    const std::string& scene_name_;
};

} // namespace

model_library parse_library(std::string_view text, const std::string& scene_name, int first_line) {
    return parser(scene_name).parse(text::split_lines(text, first_line));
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
    std::set<int> missing;
    for (const scene_object& o : objects) {
        if (library.models.count(o.model) == 0) {
            missing.insert(o.model);
        }
    }
    if (!missing.empty()) {
        std::string list;
        for (const int m : missing) {
            list += (list.empty() ? "" : ", ") + std::to_string(m);
        }
        out.push_back(platform::format(
            "Note: '%s' uses models its library does not define, shown as placeholders: %s\r\n",
            scene_name.c_str(), list.c_str()));
    }
    return out;
}

} // namespace scenefile
