// libFuzzer target: a scene file read, its model library parsed and the scene
// drawn, in-process.
//
// The whole input is the scene file's text. Reading it (scenefile::read_scene)
// and parsing its library (scenefile::parse_library) either fail with a
// message or give the scene, which preview::draw_svg then draws. A message is
// an ordinary outcome; a crash, a leak, a sanitizer report or a broken
// invariant below is a finding:
//
// - a failure message starts with "File 'in.scene'" and is one or more lines
//   ending in CR LF with no other CR or LF;
// - a library that is not ours has no models; every note is such a line too;
// - every solid's faces have three or four finite corners; a box or slope
//   has a footprint of 4 points, an arc one of 2 (steps + 1) points, or
//   steps + 2 around a centre, with 1 <= steps <= 24;
// - the picture places one group per object line (<use>), of the object's
//   model; every group it places is defined once in <defs> and holds as
//   many polygons as its model shows (two for a slope, one for every other
//   solid); no byte below 32 but the line feed, and it ends in "</svg>\n".
//   Drawing fails only with a message as above (too many outline points).
#include "platform/failure.h"
#include "preview/svg_drawing.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"
#include "support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

using fuzzsupport::check;

namespace {

const std::string scene_name = "in.scene";

void check_message(const std::string& message) {
    check(message.rfind("File '" + scene_name + "'", 0) == 0, "message names no scene file",
          message);
    fuzzsupport::check_console(message);
}

void check_geometry(const scenefile::solid& s) {
    for (const scenefile::face& f : scenefile::faces_of(s)) {
        check(f.size() == 3 || f.size() == 4, "a face with other than 3 or 4 corners");
        for (const scenefile::point3& p : f) {
            check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                  "a face corner that is not finite");
        }
    }
    const std::size_t outline = scenefile::footprint(s).size();
    if (const auto* a = std::get_if<scenefile::arc_shape>(&s.shape)) {
        const int steps = scenefile::arc_steps(*a);
        check(steps >= 1 && steps <= 24, "an arc of more than 24 steps");
        const std::size_t n = static_cast<std::size_t>(steps);
        check(outline == (a->r0 == 0 ? n + 2 : 2 * (n + 1)), "an arc outline of the wrong size");
    } else {
        check(outline == 4, "a rectangle outline of other than 4 points");
    }
    check(scenefile::bottom_of(s) <= scenefile::top_of(s), "a solid's bottom above its top");
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scenefile::scene scene;
    scenefile::model_library library;
    try {
        scene = scenefile::read_scene(text, scene_name);
        library = scenefile::parse_library(scene.library, scene_name, scene.library_line);
    } catch (const platform::failure& f) {
        check_message(f.message);
        return 0;
    }

    check(library.ours || library.models.empty(), "a library that is not ours has models");
    for (const std::string& note : scenefile::notes(library, scene.objects, scene_name)) {
        fuzzsupport::check_console(note);
    }
    std::map<int, std::size_t> polygons_of; // per model shown
    for (const scenefile::scene_object& o : scene.objects) {
        const scenefile::model m = scenefile::model_for(library, o.model);
        check(m.number == o.model, "the model shown has another number");
        std::size_t polygons = 0;
        for (const scenefile::solid& s : m.solids) {
            polygons += std::holds_alternative<scenefile::slope_shape>(s.shape) ? 2 : 1;
        }
        polygons_of[o.model] = polygons;
    }
    for (const auto& [number, m] : library.models) {
        check(number == m.number, "a model filed under another number");
        for (const scenefile::solid& s : m.solids) {
            check_geometry(s);
        }
    }

    std::string svg;
    try {
        svg = preview::draw_svg(scene.objects, library, scene_name, scene_name);
    } catch (const platform::failure& f) {
        check_message(f.message);
        return 0;
    }
    // The groups of <defs>: model and polygons of each.
    std::map<std::string, std::pair<int, std::size_t>> groups;
    const std::string_view defs(svg.data(), svg.find("</defs>"));
    for (std::size_t at = defs.find("<g id=\""); at != std::string_view::npos;
         at = defs.find("<g id=\"", at + 1)) {
        const std::size_t name = at + 7;
        const std::string id(defs.substr(name, defs.find('"', name) - name));
        const std::size_t end = defs.find("</g>", name);
        check(end != std::string_view::npos, "a group without its end");
        const int model = std::stoi(id.substr(1, id.rfind('-') - 1));
        check(groups.count(id) == 0, "a group defined twice", id);
        groups[id] = {model, count(defs.substr(name, end - name), "<polygon ")};
    }
    std::size_t placed = 0;
    for (std::size_t at = svg.find("<use class=\"obj m"); at != std::string::npos;
         at = svg.find("<use class=\"obj m", at + 1)) {
        ++placed;
        const int model = std::stoi(svg.substr(at + 17));
        const std::size_t href = svg.find(" href=\"#", at) + 8;
        const std::string id = svg.substr(href, svg.find('"', href) - href);
        const auto group = groups.find(id);
        check(group != groups.end(), "a group placed but not defined", id);
        check(group->second.first == model, "a group of another model placed", id);
        check(group->second.second == polygons_of.at(model), "not one polygon per solid shown", id);
    }
    check(placed == scene.objects.size(), "not one group placed per object line");
    for (const char c : svg) {
        check(static_cast<unsigned char>(c) >= 32 || c == '\n', "a control byte in the SVG");
    }
    check(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0,
          "the SVG does not end in </svg>");
    return 0;
}
