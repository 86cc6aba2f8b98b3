#include "preview/svg_drawing.h"

#include "numbers/fixed.h"
#include "numbers/trig.h"
#include "platform/failure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace preview {

namespace {

// ---- Numbers and colours -------------------------------------------------

// A number with at most three decimals, trailing zeros dropped, never "-0"
// and never an exponent, so that the picture is the same on every machine:
// the digits of numbers::put_fixed with three decimals (the value rounded
// exactly, a tie to even). Where v * 1000 lies clearly away from a tie, the
// nearest integer k of it is that rounding, and k / 1000 is written from
// integers; only numbers near a tie or beyond 2^53 / 1000 take put_fixed.
void append_num(std::string& out, double v) {
    char buf[400];
    const double scaled = v * 1000;
    if (std::fabs(scaled) < 9e15) {
        const long long k = std::llround(scaled);
        const double off = scaled - static_cast<double>(k); // exact
        // scaled is v * 1000 within |scaled| * 2^-53; a margin of twice that
        // keeps the exact product on the same side of the tie.
        if (std::fabs(off) < 0.5 - std::fabs(scaled) * 0x1p-52) {
            if (k == 0) {
                out += '0';
                return;
            }
            unsigned long long magnitude = k < 0 ? 0ull - static_cast<unsigned long long>(k)
                                                 : static_cast<unsigned long long>(k);
            char* p = buf;
            if (k < 0) {
                *p++ = '-';
            }
            p = std::to_chars(p, buf + sizeof buf, magnitude / 1000).ptr;
            unsigned fraction = static_cast<unsigned>(magnitude % 1000);
            if (fraction != 0) {
                *p++ = '.';
                int digits = 3;
                while (fraction % 10 == 0) {
                    fraction /= 10;
                    --digits;
                }
                for (int i = digits - 1; i >= 0; --i) {
                    p[i] = static_cast<char>('0' + fraction % 10);
                    fraction /= 10;
                }
                p += digits;
            }
            out.append(buf, static_cast<std::size_t>(p - buf));
            return;
        }
    }
    static_assert(sizeof buf >= numbers::fixed_room);
    char* end = numbers::put_fixed(buf, v, 3);
    // put_fixed always writes the point and three decimals.
    while (end[-1] == '0') {
        --end;
    }
    if (end[-1] == '.') {
        --end;
    }
    const bool minus_zero = end - buf == 2 && buf[0] == '-' && buf[1] == '0';
    const char* start = minus_zero ? buf + 1 : buf;
    out.append(start, static_cast<std::size_t>(end - start));
}

std::string num(double v) {
    std::string s;
    append_num(s, v);
    return s;
}

struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

std::string hex(rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// Height levels: 0 for the lowest object of the scene up to `top_level` for
// the highest; each level mixes a little more white into the fill.
constexpr int top_level = 20;
constexpr double lightening_at_top = 0.4;

rgb lighter(rgb c, int level) {
    const double t = lightening_at_top * level / top_level;
    auto mix = [t](int v) { return static_cast<int>(std::lround(v + (255 - v) * t)); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    unsigned lowest = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        lowest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) {
        return 0;
    }
    unsigned code = lead & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code < lowest || code > 0x10ffff || surrogate ? 0 : n;
}

// Text as XML character data: markup characters escaped, and every byte that
// XML does not allow there (control characters, broken UTF-8) shown as '?'.
std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8_length(text.substr(i));
            out += n == 0 ? std::string_view("?") : text.substr(i, n);
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
        }
        ++i;
    }
    return out;
}

// ---- What is drawn ---------------------------------------------------------

using scenefile::model;
using scenefile::point2;
using scenefile::scene_object;
using scenefile::solid;

// The ring around a start element.
constexpr double start_ring_radius = 24;

// The outline that marks the leading object line, whatever its model.
constexpr const char* leading_outline =
    R"(stroke="#1e3c6e" stroke-width="3" stroke-dasharray="16 8")";

constexpr double two_pi = 2 * std::numbers::pi;

// Appends every part to `out`.
template <typename... Parts> void put(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

// ---- Outlines seen from above ------------------------------------------------

// One filled polygon of a model, in the model's frame, with the height in the
// model's frame that shades it.
struct patch {
    std::vector<point2> points;
    scenefile::colour col;
    double height = 0;
    std::string points_text; // the polygon's points attribute
};

// What a model shows from above: each solid's outline at its top, a slope's
// top as its two triangles at their mean heights; in the order they are
// drawn, lowest top first.
std::vector<patch> patches_of(const model& m) {
    std::vector<const solid*> solids;
    for (const solid& s : m.solids) {
        solids.push_back(&s);
    }
    std::stable_sort(solids.begin(), solids.end(), [](const solid* a, const solid* b) {
        return scenefile::top_of(*a) < scenefile::top_of(*b);
    });
    std::vector<patch> out;
    for (const solid* s : solids) {
        if (const auto* sl = std::get_if<scenefile::slope_shape>(&s->shape)) {
            const std::vector<point2> r = scenefile::footprint(*s); // sw, se, ne, nw
            out.push_back({{r[0], r[1], r[2]}, s->col, (sl->zsw + sl->zse + sl->zne) / 3, {}});
            out.push_back({{r[0], r[2], r[3]}, s->col, (sl->zsw + sl->zne + sl->znw) / 3, {}});
        } else {
            out.push_back({scenefile::footprint(*s), s->col, scenefile::top_of(*s), {}});
        }
    }
    for (patch& p : out) {
        for (const point2& q : p.points) {
            if (!p.points_text.empty()) {
                p.points_text += ' ';
            }
            append_num(p.points_text, q.x);
            p.points_text += ',';
            append_num(p.points_text, q.y);
        }
    }
    return out;
}

double cross(point2 o, point2 a, point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of a model's outline points, counter-clockwise: the points
// that can stand farthest out in any direction, so that the extent of a
// turned object is found from them alone. For a hull of many points the
// farthest one in a direction is found by a binary search over the
// directions of its edges.
class hull {
  public:
    explicit hull(std::vector<point2> points) {
        std::sort(points.begin(), points.end(),
                  [](point2 a, point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        points.erase(std::unique(points.begin(), points.end(),
                                 [](point2 a, point2 b) { return a.x == b.x && a.y == b.y; }),
                     points.end());
        if (points.size() < 3) {
            v_ = points;
        } else {
            // Andrew's monotone chain: the lower hull, then the upper.
            std::vector<point2> h(2 * points.size());
            std::size_t k = 0;
            for (const point2 p : points) {
                while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) {
                    --k;
                }
                h[k++] = p;
            }
            const std::size_t lower = k + 1;
            for (std::size_t i = points.size() - 1; i-- > 0;) {
                while (k >= lower && cross(h[k - 2], h[k - 1], points[i]) <= 0) {
                    --k;
                }
                h[k++] = points[i];
            }
            h.resize(k - 1);
            v_ = std::move(h);
        }
        if (v_.size() > linear_scan) {
            // Edge directions, counter-clockwise, rising from the lowest.
            const std::size_t n = v_.size();
            std::vector<std::pair<double, std::size_t>> edges;
            for (std::size_t i = 0; i < n; ++i) {
                const point2 a = v_[i], b = v_[(i + 1) % n];
                edges.emplace_back(std::atan2(b.y - a.y, b.x - a.x), i);
            }
            std::sort(edges.begin(), edges.end());
            for (const auto& [angle, start] : edges) {
                edge_angle_.push_back(angle);
                edge_start_.push_back(start);
            }
        }
    }

    const std::vector<point2>& points() const { return v_; }
    bool small() const { return v_.size() <= linear_scan; }

    // The point farthest in the direction at `angle` (radians), for a hull
    // that is not small: the start of the first edge that turns back against
    // that direction. Points next to it are as far within rounding, so a
    // caller looks at them too (neighbours).
    std::size_t farthest(double angle) const {
        double turned = angle + std::numbers::pi / 2;
        turned -= two_pi * std::floor((turned + std::numbers::pi) / two_pi); // into [-pi, pi)
        const std::size_t i = static_cast<std::size_t>(
            std::lower_bound(edge_angle_.begin(), edge_angle_.end(), turned) - edge_angle_.begin());
        return edge_start_[i == edge_start_.size() ? 0 : i];
    }
    std::size_t before(std::size_t i) const { return i == 0 ? v_.size() - 1 : i - 1; }
    std::size_t after(std::size_t i) const { return i + 1 == v_.size() ? 0 : i + 1; }

  private:
    static constexpr std::size_t linear_scan = 16;
    std::vector<point2> v_;
    std::vector<double> edge_angle_;
    std::vector<std::size_t> edge_start_;
};

// ---- Shading ---------------------------------------------------------------

// Height levels: 0 for the lowest patch of the scene up to `top_level` for
// the highest; each level mixes a little more white into the fill.
struct levels {
    bool shaded = false;
    double low = 0, high = 0;

    // A monotone function of z: never lower for a higher z.
    int of(double z) const {
        if (!shaded) {
            return 0;
        }
        return static_cast<int>(std::lround((z - low) / (high - low) * top_level));
    }
};

// A model as the picture shows it, with what every object of it shares.
struct shown_model {
    model m;
    std::vector<patch> patches;
    std::vector<double> heights; // the patches' heights, each once, rising
    std::size_t points = 0;      // in all patches
    double top = 0;              // the highest top of its solids
    int count = 0;               // objects

    // The shadings drawn so far: what tells them apart (below), and the group
    // of each; and for every z met, its shading.
    std::map<std::vector<int>, int> shading_of_key;
    std::map<double, int> shading_of_z;
    std::optional<hull> hull_made; // by outline()

    explicit shown_model(model shown) : m(std::move(shown)), patches(patches_of(m)) {
        for (const patch& p : patches) {
            heights.push_back(p.height);
            points += p.points.size();
        }
        std::sort(heights.begin(), heights.end());
        heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
        for (std::size_t k = 0; k < m.solids.size(); ++k) {
            const double t = scenefile::top_of(m.solids[k]);
            top = k == 0 ? t : std::max(top, t);
        }
    }

    // The hull of all outline points, made when first asked for: after the
    // picture is known to be within its limits.
    const hull& outline() {
        if (!hull_made) {
            std::vector<point2> all;
            all.reserve(points);
            for (const patch& p : patches) {
                all.insert(all.end(), p.points.begin(), p.points.end());
            }
            hull_made.emplace(std::move(all));
        }
        return *hull_made;
    }

    // What the shading of an object at height z depends on: for each level
    // L from 1 to top_level, how many of the model's heights h stand below L
    // at z (level of z + h less than L). The levels rise with h, so each
    // count is found by a binary search, and the counts give every patch's
    // level.
    std::vector<int> shading_key(double z, const levels& lv) const {
        std::vector<int> key(top_level, 0);
        if (heights.empty() || !lv.shaded) {
            return key;
        }
        const int lowest = lv.of(z + heights.front());
        const int highest = lv.of(z + heights.back());
        for (int level = 1; level <= top_level; ++level) {
            int below = 0;
            if (level > highest) {
                below = static_cast<int>(heights.size());
            } else if (level > lowest) {
                below = static_cast<int>(
                    std::partition_point(heights.begin(), heights.end(),
                                         [&](double h) { return lv.of(z + h) < level; }) -
                    heights.begin());
            }
            key[static_cast<std::size_t>(level - 1)] = below;
        }
        return key;
    }
};

// ---- The picture -----------------------------------------------------------

constexpr double margin = 24;
constexpr double title_height = 40;
constexpr double legend_width = 320;
constexpr double legend_row = 22;

struct extent {
    double x0, x1, y0, y1;

    void add(point2 p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

// A point of the model's frame where the object places it: turned by the
// object's angle (cosine c, sine s), then moved; as scenefile::placed.
point2 placed(point2 p, const scene_object& o, double c, double s) {
    return {o.x + p.x * c - p.y * s, o.y + p.x * s + p.y * c};
}

// Widens `e` to every outline point of the object `o` of model `shown`.
void add_object(extent& e, const scene_object& o, shown_model& shown) {
    e.add({o.x, o.y});
    const hull& h = shown.outline();
    if (h.points().empty()) {
        return;
    }
    const double c = numbers::cos(o.angle), s = numbers::sin(o.angle);
    if (h.small()) {
        for (const point2 q : h.points()) {
            e.add(placed(q, o, c, s));
        }
        return;
    }
    // The four directions in the model's frame that end up east, north,
    // west and south: the object's angle turned back.
    const double east = std::atan2(-s, c);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const std::size_t i = h.farthest(east + quarter * std::numbers::pi / 2);
        for (const std::size_t k : {h.before(i), i, h.after(i)}) {
            e.add(placed(h.points()[k], o, c, s));
        }
    }
}

// Grid lines on the cell edges. The leading object line stands on a cell
// centre, so the edges lie half a cell from it in steps of a cell. A scene
// too wide for a readable grid gets none.
constexpr double max_grid_lines = 1000;

bool grid_fits(const extent& e) {
    return (e.x1 - e.x0) / cell_size <= max_grid_lines &&
           (e.y1 - e.y0) / cell_size <= max_grid_lines;
}

void put_grid(std::string& out, const std::vector<scene_object>& objects, const extent& e) {
    const double half = cell_size / 2;
    const double phase_x = objects.empty() ? half : objects[0].x + half;
    const double phase_y = objects.empty() ? half : objects[0].y + half;
    put(out, "<path class=\"grid\" d=\"");
    const double first_x = std::ceil((e.x0 - phase_x) / cell_size);
    for (int k = 0; phase_x + (first_x + k) * cell_size <= e.x1; ++k) {
        put(out, "M", num(phase_x + (first_x + k) * cell_size), " ", num(e.y0), "V", num(e.y1));
    }
    const double first_y = std::ceil((e.y0 - phase_y) / cell_size);
    for (int k = 0; phase_y + (first_y + k) * cell_size <= e.y1; ++k) {
        put(out, "M", num(e.x0), " ", num(phase_y + (first_y + k) * cell_size), "H", num(e.x1));
    }
    put(out, R"(" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="0.6"/>)", "\n");
}

// The group in <defs> of one shading of a model: its patches filled at the
// levels they take at height z.
void put_shading(std::string& out, int number, int index, const shown_model& shown, double z,
                 const levels& lv) {
    put(out, "<g id=\"m", std::to_string(number), "-", std::to_string(index), "\">");
    for (const patch& p : shown.patches) {
        put(out, "<polygon points=\"", p.points_text, "\" fill=\"",
            hex(lighter({p.col.r, p.col.g, p.col.b}, lv.of(z + p.height))), "\"/>");
    }
    put(out, "</g>\n");
}

struct drawn_object {
    const scene_object* object = nullptr;
    shown_model* shown = nullptr;
    double top = 0; // the highest point, for the drawing order
    int shading = 0;
};

// Each model number the objects use, once, from the library or as a
// placeholder, and every object with its model.
std::vector<drawn_object> show_models(const std::vector<scene_object>& objects,
                                      const scenefile::model_library& library,
                                      std::map<int, shown_model>& shown) {
    std::vector<drawn_object> drawn(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const scene_object& o = objects[i];
        auto it = shown.find(o.model);
        if (it == shown.end()) {
            it = shown.emplace(o.model, shown_model(scenefile::model_for(library, o.model))).first;
        }
        ++it->second.count;
        drawn[i].object = &o;
        drawn[i].shown = &it->second;
        drawn[i].top = it->second.m.solids.empty() ? o.z : o.z + it->second.top;
    }
    return drawn;
}

// Height levels from the lowest to the highest patch of the scene.
levels levels_of(const std::vector<drawn_object>& drawn) {
    levels lv;
    bool any_patch = false;
    for (const drawn_object& d : drawn) {
        const std::vector<double>& h = d.shown->heights;
        if (!h.empty()) {
            const double low = d.object->z + h.front(), high = d.object->z + h.back();
            lv.low = any_patch ? std::min(lv.low, low) : low;
            lv.high = any_patch ? std::max(lv.high, high) : high;
            any_patch = true;
        }
    }
    lv.shaded = lv.high - lv.low >= 0.5;
    return lv;
}

// The <defs> of the picture: the shadings each model needs, in file order,
// each drawn once; every object gets the index of its own.
std::string put_shadings(std::vector<drawn_object>& drawn, const levels& lv,
                         const std::string& scene_name) {
    std::string defs = "<defs>\n";
    std::size_t points = 0;
    for (drawn_object& d : drawn) {
        shown_model& m = *d.shown;
        const double z = d.object->z;
        if (const auto known = m.shading_of_z.find(z); known != m.shading_of_z.end()) {
            d.shading = known->second;
            continue;
        }
        const auto [it, added] = m.shading_of_key.try_emplace(
            m.shading_key(z, lv), static_cast<int>(m.shading_of_key.size()));
        if (added) {
            points += m.points;
            if (points > max_outline_points) {
                platform::fail(platform::format(
                    "File '%s': the picture would need more than %zu outline points, the most "
                    "scene2svg draws\r\n",
                    scene_name.c_str(), max_outline_points));
            }
            put_shading(defs, d.object->model, it->second, m, z, lv);
        }
        m.shading_of_z.emplace(z, it->second);
        d.shading = it->second;
    }
    return defs + "</defs>\n";
}

// The box around every object's outline as it stands in the scene; around
// the position alone for an object whose model has no solids.
extent extent_of(std::vector<drawn_object>& drawn) {
    if (drawn.empty()) {
        const double h = cell_size / 2;
        return {-h, h, -h, h};
    }
    const scene_object& first = *drawn.front().object;
    extent e{first.x, first.x, first.y, first.y};
    for (drawn_object& d : drawn) {
        add_object(e, *d.object, *d.shown);
    }
    return e;
}

// One <use> per object, from the lowest top to the highest, in file order
// where they tie.
void put_objects(std::string& svg, const std::vector<drawn_object>& drawn) {
    std::vector<const drawn_object*> order;
    order.reserve(drawn.size());
    for (const drawn_object& d : drawn) {
        order.push_back(&d);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const drawn_object* a, const drawn_object* b) { return a->top < b->top; });
    char digits[16];
    for (const drawn_object* d : order) {
        const scene_object& o = *d->object;
        const bool leading = d == drawn.data();
        const double degrees = std::fmod(o.angle, two_pi) * 180.0 / std::numbers::pi;
        const std::string_view model(
            digits, static_cast<std::size_t>(
                        std::to_chars(digits, digits + sizeof digits, o.model).ptr - digits));
        put(svg, "<use class=\"obj m", model, leading ? " lead" : "", "\" transform=\"translate(");
        append_num(svg, o.x);
        svg += ' ';
        append_num(svg, o.y);
        svg += ") rotate(";
        append_num(svg, degrees);
        svg += ")\"";
        if (leading) {
            put(svg, " ", leading_outline);
        }
        put(svg, " href=\"#m", model, "-");
        const char* shading_end = std::to_chars(digits, digits + sizeof digits, d->shading).ptr;
        svg.append(digits, static_cast<std::size_t>(shading_end - digits));
        svg += "\"/>\n";
    }
}

// What the legend explains besides the models.
struct legend_notes {
    bool leading;
    bool start;
    levels lv;
    bool grid;
};

// The legend at `legend_x`: every model present with the name its library
// gives it and its count, then how to read what the picture shows.
void put_legend(std::string& svg, const std::map<int, shown_model>& shown, double legend_x,
                const legend_notes& notes) {
    put(svg, "<g font-family=\"sans-serif\" font-size=\"13\">\n");
    double y = title_height;
    auto put_legend_text = [&](const std::string& text) {
        put(svg, "<text x=\"", num(legend_x + 24), "\" y=\"", num(y + 13), "\">", escaped(text),
            "</text>\n");
        y += legend_row;
    };
    for (const auto& [number, s] : shown) {
        put(svg, "<rect class=\"key m", std::to_string(number), "\" x=\"", num(legend_x), "\" y=\"",
            num(y), "\" width=\"16\" height=\"16\" fill=\"");
        if (s.m.solids.empty()) {
            put(svg, "none\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n");
        } else {
            const scenefile::colour c = s.m.solids.front().col;
            put(svg, hex({c.r, c.g, c.b}), "\"/>\n");
        }
        std::string text = std::to_string(number);
        put(text, " ", s.m.name, ": ", std::to_string(s.count));
        put_legend_text(text);
    }
    y += legend_row / 2;
    if (notes.leading) {
        put_legend_text("Dashed outline: the leading object line");
    }
    if (notes.start) {
        put_legend_text("Red ring: the start element (model 8)");
    }
    if (notes.lv.shaded) {
        std::string text = "Lighter: higher, z from ";
        put(text, num(notes.lv.low), " to ", num(notes.lv.high));
        put_legend_text(text);
    }
    if (notes.grid) {
        std::string text = "Grid: cells of ";
        put(text, num(cell_size), " scene units");
        put_legend_text(text);
    }
}

} // namespace

std::string draw_svg(const std::vector<scene_object>& objects,
                     const scenefile::model_library& library, std::string_view title,
                     const std::string& scene_name) {
    std::map<int, shown_model> shown;
    std::vector<drawn_object> drawn = show_models(objects, library, shown);
    const levels lv = levels_of(drawn);
    const std::string defs = put_shadings(drawn, lv, scene_name);
    const extent e = extent_of(drawn);
    const bool has_grid = grid_fits(e);
    bool has_start = false;
    for (const scene_object& o : objects) {
        has_start = has_start || o.model == start_model;
    }
    const double legend_x = margin + (e.x1 - e.x0) + margin;
    const double legend_rows = static_cast<double>(shown.size()) + 6;
    const double width = legend_x + legend_width;
    const double height =
        title_height + std::max(e.y1 - e.y0 + margin, legend_rows * legend_row + margin);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg.reserve(defs.size() + 96 * objects.size() + 4096);
    put(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", num(width), "\" height=\"",
        num(height), "\" viewBox=\"0 0 ", num(width), " ", num(height), "\">\n");
    put(svg, defs);
    put(svg, "<rect width=\"100%\" height=\"100%\" fill=\"#f6f6f2\"/>\n");
    put(svg, "<text x=\"", num(margin),
        R"(" y="26" font-family="sans-serif" font-size="18" font-weight="bold">)", escaped(title),
        ": ", std::to_string(objects.size()), objects.size() == 1 ? " object" : " objects",
        ", seen from above (x across, y up)</text>\n");

    // The scene, with y flipped so that it points up the picture; objects
    // from the lowest top to the highest, in file order where they tie.
    put(svg, "<g transform=\"matrix(1 0 0 -1 ", num(margin - e.x0), " ", num(title_height + e.y1),
        ")\">\n");
    put_objects(svg, drawn);
    if (has_grid) {
        put_grid(svg, objects, e);
    }
    for (const scene_object& o : objects) {
        if (o.model == start_model) {
            put(svg, "<circle class=\"mark\" cx=\"", num(o.x), "\" cy=\"", num(o.y), "\" r=\"",
                num(start_ring_radius), R"(" fill="none" stroke="#e61e28" stroke-width="3"/>)",
                "\n");
        }
    }
    put(svg, "</g>\n");

    put_legend(svg, shown, legend_x, {!objects.empty(), has_start, lv, has_grid});
    put(svg, "</g>\n</svg>\n");
    return svg;
}

namespace {

// The heights of the fixed shading of small pictures: none at z 0, the most
// at z 32.
constexpr levels small_levels{true, 0, 32};

int small_level(double z) {
    return std::clamp(small_levels.of(z), 0, top_level);
}

} // namespace

std::string draw_small_svg(const std::vector<scene_object>& objects,
                           const scenefile::model_library& library) {
    std::map<int, shown_model> shown;
    std::vector<drawn_object> drawn = show_models(objects, library, shown);
    std::size_t points = 0;
    for (const drawn_object& d : drawn) {
        points += d.shown->points;
        if (points > max_small_outline_points) {
            platform::fail(
                platform::format("A small picture would need more than %zu outline points\r\n",
                                 max_small_outline_points));
        }
    }
    const double half = cell_size / 2;
    extent e{-half, half, -half, half};
    for (drawn_object& d : drawn) {
        add_object(e, *d.object, *d.shown);
    }
    const std::string width = num(e.x1 - e.x0);
    const std::string height = num(e.y1 - e.y0);
    std::string svg;
    put(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"", num(e.x0), " ", num(-e.y1),
        " ", width, " ", height, "\" width=\"", width, "\" height=\"", height, "\">\n");
    put(svg, "<g transform=\"matrix(1 0 0 -1 0 0)\">\n");
    std::vector<const drawn_object*> order;
    for (const drawn_object& d : drawn) {
        order.push_back(&d);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const drawn_object* a, const drawn_object* b) { return a->top < b->top; });
    for (const drawn_object* d : order) {
        const scene_object& o = *d->object;
        const double degrees = std::fmod(o.angle, two_pi) * 180.0 / std::numbers::pi;
        put(svg, "<g transform=\"translate(", num(o.x), " ", num(o.y), ") rotate(", num(degrees),
            ")\">");
        for (const patch& p : d->shown->patches) {
            put(svg, "<polygon points=\"", p.points_text, "\" fill=\"",
                hex(lighter({p.col.r, p.col.g, p.col.b}, small_level(o.z + p.height))), "\"/>");
        }
        put(svg, "</g>\n");
    }
    put(svg, "</g>\n</svg>\n");
    return svg;
}

} // namespace preview
