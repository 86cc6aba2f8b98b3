#include "preview/svg_drawing.h"

#include "numbers/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace preview {

namespace {

// ---- Numbers and colours -------------------------------------------------

// A number with at most three decimals, trailing zeros dropped, never "-0"
// and never an exponent, so that the picture is the same on every machine.
std::string num(double v) {
    char buf[numbers::fixed_room];
    std::string s(buf, numbers::put_fixed(buf, v, 3));
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    if (s == "-0") {
        s = "0";
    }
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

// One filled polygon of an object, in the model's frame, with the height
// that shades it (in the scene, so the object's z included).
struct patch {
    std::vector<point2> points;
    scenefile::colour col;
    double height = 0;
};

// What an object shows from above: each solid's outline at its top, a
// slope's top as its two triangles at their mean heights; in the order they
// are drawn, lowest top first.
std::vector<patch> patches_of(const model& m, double z) {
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
            out.push_back({{r[0], r[1], r[2]}, s->col, z + (sl->zsw + sl->zse + sl->zne) / 3});
            out.push_back({{r[0], r[2], r[3]}, s->col, z + (sl->zsw + sl->zne + sl->znw) / 3});
        } else {
            out.push_back({scenefile::footprint(*s), s->col, z + scenefile::top_of(*s)});
        }
    }
    return out;
}

struct drawn_object {
    const scene_object* object = nullptr;
    const model* shown = nullptr;
    std::vector<patch> patches;
    double top = 0; // the highest point, for the drawing order
    bool leading = false;
};

// Appends every part to `out`.
template <typename... Parts> void put(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

// ---- The picture -----------------------------------------------------------

constexpr double margin = 24;
constexpr double title_height = 40;
constexpr double legend_width = 320;
constexpr double legend_row = 22;

struct extent {
    double x0, x1, y0, y1;
};

// The box around every object's outline as it stands in the scene; around
// the position alone for an object whose model has no solids.
extent extent_of(const std::vector<drawn_object>& objects) {
    if (objects.empty()) {
        const double h = cell_size / 2;
        return {-h, h, -h, h};
    }
    const scene_object& first = *objects[0].object;
    extent e{first.x, first.x, first.y, first.y};
    for (const drawn_object& d : objects) {
        e.x0 = std::min(e.x0, d.object->x);
        e.x1 = std::max(e.x1, d.object->x);
        e.y0 = std::min(e.y0, d.object->y);
        e.y1 = std::max(e.y1, d.object->y);
        for (const patch& p : d.patches) {
            for (const point2& q : p.points) {
                const point2 s = scenefile::placed(q, *d.object);
                e.x0 = std::min(e.x0, s.x);
                e.x1 = std::max(e.x1, s.x);
                e.y0 = std::min(e.y0, s.y);
                e.y1 = std::max(e.y1, s.y);
            }
        }
    }
    return e;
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

std::string points_of(const std::vector<point2>& points) {
    std::string out;
    for (const point2& p : points) {
        put(out, out.empty() ? "" : " ", num(p.x), ",", num(p.y));
    }
    return out;
}

} // namespace

std::string draw_svg(const std::vector<scene_object>& objects,
                     const scenefile::model_library& library, std::string_view title) {
    // Each model number once, from the library or as a placeholder.
    std::map<int, model> shown;
    std::map<int, int> counts;
    for (const scene_object& o : objects) {
        if (shown.count(o.model) == 0) {
            shown.emplace(o.model, scenefile::model_for(library, o.model));
        }
        ++counts[o.model];
    }

    std::vector<drawn_object> drawn;
    drawn.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        drawn_object d;
        d.object = &objects[i];
        d.shown = &shown.at(objects[i].model);
        d.patches = patches_of(*d.shown, objects[i].z);
        d.top = objects[i].z;
        for (std::size_t k = 0; k < d.shown->solids.size(); ++k) {
            const double top = objects[i].z + scenefile::top_of(d.shown->solids[k]);
            d.top = k == 0 ? top : std::max(d.top, top);
        }
        d.leading = i == 0;
        drawn.push_back(std::move(d));
    }

    // Height levels from the lowest to the highest patch.
    double z_low = 0, z_high = 0;
    bool any_patch = false;
    for (const drawn_object& d : drawn) {
        for (const patch& p : d.patches) {
            z_low = any_patch ? std::min(z_low, p.height) : p.height;
            z_high = any_patch ? std::max(z_high, p.height) : p.height;
            any_patch = true;
        }
    }
    const bool shaded = z_high - z_low >= 0.5;
    auto level_of = [&](double z) {
        if (!shaded) {
            return 0;
        }
        return static_cast<int>(std::lround((z - z_low) / (z_high - z_low) * top_level));
    };

    const extent e = extent_of(drawn);
    const bool has_grid = grid_fits(e);
    bool has_start = false;
    for (const scene_object& o : objects) {
        has_start = has_start || o.model == start_model;
    }
    const double legend_x = margin + (e.x1 - e.x0) + margin;
    const double legend_rows = static_cast<double>(counts.size()) + 6;
    const double width = legend_x + legend_width;
    const double height =
        title_height + std::max(e.y1 - e.y0 + margin, legend_rows * legend_row + margin);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    put(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", num(width), "\" height=\"",
        num(height), "\" viewBox=\"0 0 ", num(width), " ", num(height), "\">\n");
    put(svg, "<rect width=\"100%\" height=\"100%\" fill=\"#f6f6f2\"/>\n");
    put(svg, "<text x=\"", num(margin),
        R"(" y="26" font-family="sans-serif" font-size="18" font-weight="bold">)", escaped(title),
        ": ", std::to_string(objects.size()), objects.size() == 1 ? " object" : " objects",
        ", seen from above (x across, y up)</text>\n");

    // The scene, with y flipped so that it points up the picture; objects
    // from the lowest top to the highest, in file order where they tie.
    put(svg, "<g transform=\"matrix(1 0 0 -1 ", num(margin - e.x0), " ", num(title_height + e.y1),
        ")\">\n");
    std::vector<const drawn_object*> order;
    for (const drawn_object& d : drawn) {
        order.push_back(&d);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const drawn_object* a, const drawn_object* b) { return a->top < b->top; });
    for (const drawn_object* d : order) {
        const scene_object& o = *d->object;
        const double degrees = o.angle * 180.0 / std::numbers::pi;
        put(svg, "<g class=\"obj m", std::to_string(o.model), d->leading ? " lead" : "",
            "\" transform=\"translate(", num(o.x), " ", num(o.y), ") rotate(", num(degrees), ")\"");
        if (d->leading) {
            put(svg, " ", leading_outline);
        }
        put(svg, ">");
        for (const patch& p : d->patches) {
            put(svg, "<polygon points=\"", points_of(p.points), "\" fill=\"",
                hex(lighter({p.col.r, p.col.g, p.col.b}, level_of(p.height))), "\"/>");
        }
        put(svg, "</g>\n");
    }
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

    // The legend: every model present with the name its library gives it,
    // then how to read what the picture shows.
    put(svg, "<g font-family=\"sans-serif\" font-size=\"13\">\n");
    double y = title_height;
    auto put_legend_text = [&](const std::string& text) {
        put(svg, "<text x=\"", num(legend_x + 24), "\" y=\"", num(y + 13), "\">", escaped(text),
            "</text>\n");
        y += legend_row;
    };
    for (const auto& [number, count] : counts) {
        const model& m = shown.at(number);
        put(svg, "<rect class=\"key m", std::to_string(number), "\" x=\"", num(legend_x), "\" y=\"",
            num(y), "\" width=\"16\" height=\"16\" fill=\"");
        if (m.solids.empty()) {
            put(svg, "none\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n");
        } else {
            const scenefile::colour c = m.solids.front().col;
            put(svg, hex({c.r, c.g, c.b}), "\"/>\n");
        }
        std::string text = std::to_string(number);
        put(text, " ", m.name, ": ", std::to_string(count));
        put_legend_text(text);
    }
    y += legend_row / 2;
    if (!objects.empty()) {
        put_legend_text("Dashed outline: the leading object line");
    }
    if (has_start) {
        put_legend_text("Red ring: the start element (model 8)");
    }
    if (shaded) {
        std::string text = "Lighter: higher, z from ";
        put(text, num(z_low), " to ", num(z_high));
        put_legend_text(text);
    }
    if (has_grid) {
        std::string text = "Grid: cells of ";
        put(text, num(cell_size), " scene units");
        put_legend_text(text);
    }
    put(svg, "</g>\n</svg>\n");
    return svg;
}

} // namespace preview
