#include "preview/svg_drawing.h"

#include "numbers/fixed.h"
#include "numbers/trig.h"
#include "platform/failure.h"
#include "preview/outline_hull.h"
#include "preview/shading.h"
#include "preview/shown_model.h"
#include "preview/svg_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace preview {

namespace {

using scenefile::cell_size;
using scenefile::point2;
using scenefile::scene_object;
using scenefile::start_model;

// The ring around a start element.
constexpr double start_ring_radius = 24;

// The outline that marks the leading object line, whatever its model.
constexpr const char* leading_outline =
    R"(stroke="#1e3c6e" stroke-width="3" stroke-dasharray="16 8")";

constexpr double two_pi = 2 * std::numbers::pi;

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
void add_object(extent& e, const scene_object& o, shown_model& shown, numbers::turn_cache& turns) {
    e.add({o.x, o.y});
    const hull& h = shown.outline();
    if (h.points().empty()) {
        return;
    }
    const numbers::cos_sin turn = turns.of(o.angle);
    const double c = turn.cos, s = turn.sin;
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
            shading_key(m.heights, z, lv), static_cast<int>(m.shading_of_key.size()));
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
    numbers::turn_cache turns; // a scene has few distinct angles
    for (drawn_object& d : drawn) {
        add_object(e, *d.object, *d.shown, turns);
    }
    return e;
}

// One <use> per object, from the lowest top to the highest, in file order
// where they tie.
// Room for one <use> element: its numbers and the rest.
constexpr std::size_t use_room = 3 * numbers::fixed_room + 256;

// The <use> element of `d` at `line`, which has use_room characters; returns
// its end.
char* put_use(char* line, const drawn_object& d, bool leading, std::string_view degrees) {
    const scene_object& o = *d.object;
    char* p = line;
    const auto text = [&p](std::string_view t) {
        std::memcpy(p, t.data(), t.size());
        p += t.size();
    };
    text("<use class=\"obj m");
    const char* const model = p;
    p = std::to_chars(p, line + use_room, o.model).ptr;
    const std::string_view model_text(model, static_cast<std::size_t>(p - model));
    text(leading ? " lead\" transform=\"translate(" : "\" transform=\"translate(");
    p = put_num(p, o.x);
    text(" ");
    p = put_num(p, o.y);
    text(") rotate(");
    text(degrees);
    text(")\"");
    if (leading) {
        text(" ");
        text(leading_outline);
    }
    text(" href=\"#m");
    text(model_text);
    text("-");
    p = std::to_chars(p, line + use_room, d.shading).ptr;
    text("\"/>\n");
    return p;
}

void put_objects(std::string& svg, const std::vector<drawn_object>& drawn) {
    std::vector<const drawn_object*> order;
    order.reserve(drawn.size());
    for (const drawn_object& d : drawn) {
        order.push_back(&d);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const drawn_object* a, const drawn_object* b) { return a->top < b->top; });
    // The turn of each distinct angle in degrees, less whole turns, as text
    // (a scene has a handful).
    std::map<double, std::string> degrees_text;
    const auto degrees_of = [&degrees_text](double angle) -> const std::string& {
        const auto [it, added] = degrees_text.try_emplace(angle);
        if (added) {
            append_num(it->second, std::fmod(angle, two_pi) * 180.0 / std::numbers::pi);
        }
        return it->second;
    };
    // Each element is made in `line` and appended in one piece.
    char line[use_room];
    for (const drawn_object* d : order) {
        const char* const end = put_use(line, *d, d == drawn.data(), degrees_of(d->object->angle));
        svg.append(line, static_cast<std::size_t>(end - line));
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
        put_legend_text("Red ring: the start element (model " + std::to_string(start_model) + ")");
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
    numbers::turn_cache turns;
    for (drawn_object& d : drawn) {
        add_object(e, *d.object, *d.shown, turns);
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
