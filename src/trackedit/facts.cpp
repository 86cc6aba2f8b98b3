/*
 * Carries out the editor's facts. facts picks a handler by argv[1], and each handler checks its
 * argument count through expect, parses its numbers and layer names, and reads its inputs within
 * size limits. It then builds its result (track bytes, cell codes, JSON or SVG pictures) from the
 * converter's own track, element-list and scene code and writes it to the output path. Most
 * handlers that read a file refuse an output path that names one of their inputs before they
 * write. facts_run runs the dispatcher through platform::run_guarded.
 */
#include "trackedit/facts.h"

#include "driver/library_text.h"
#include "numbers/decimal.h"
#include "pieces/descriptions.h"
#include "pieces/partners.h"
#include "platform/failure.h"
#include "platform/json_text.h"
#include "platform/whole_file.h"
#include "preview/svg_drawing.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"
#include "track/element_list.h"
#include "track/placed_object.h"
#include "track/track_map.h"
#include "trackedit/cell_edit.h"
#include "trackedit/cell_objects.h"
#include "trackedit/track_notes.h"
#include "tracktext/element_check.h"
#include "tracktext/text_changes.h"
#include "tracktext/text_reader.h"
#include "tracktext/track_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace trackedit {

namespace {

using driver::model_library_path;
using platform::fail;
using platform::format;
using track::element_table;

// One change per layer for every cell: 1800. set refuses any request with more.
constexpr std::size_t max_changes = 2 * track::grid_cells;
// The most pictures one pictures request may ask for.
constexpr std::size_t max_pictures = 256;

// ---- Arguments -------------------------------------------------------------

// [-] and one to nine digits, leading zeros among them (so "0000000001" is
// refused for its length, not its value).
int number(const char* argument) {
    const std::string_view text(argument);
    // Counts the characters after an optional leading minus: "-12" gives 2.
    const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    std::int64_t value = 0;
    // The bounds passed to read_whole keep the value inside int, so the cast below keeps it
    // unchanged.
    if (digits > 9 ||
        numbers::read_whole(text, -999'999'999, 999'999'999, value) != numbers::reading::ok) {
        fail(format("'%s' is not a number\r\n", argument));
    }
    return static_cast<int>(value);
}

// Only the exact lowercase names match; anything else fails with "is not a layer".
layer layer_named(const char* argument) {
    const std::string_view name(argument);
    if (name == "element") {
        return layer::element;
    }
    if (name == "terrain") {
        return layer::terrain;
    }
    fail(format("'%s' is not a layer\r\n", argument));
}

// "both" is checked first; any other name goes through layer_named and fails the same way if it is
// unknown.
layers layers_named(const char* argument) {
    if (std::string_view(argument) == "both") {
        return layers::both;
    }
    return layer_named(argument) == layer::element ? layers::element : layers::terrain;
}

// Each handler calls this before it reads any file, so a wrong count fails before any input is
// opened.
void expect(bool right, const char* fact) {
    if (!right) {
        fail(format("Wrong number of parameters for '%s'\r\n", fact));
    }
}

// ---- Inputs ----------------------------------------------------------------

std::string read_track(const char* path) {
    return platform::read_whole_file(path, {tracktext::max_track_bytes, "a track file"});
}

std::string read_text(const char* path) {
    return platform::read_whole_file(path, {tracktext::max_text_bytes, "a track text"});
}

// The track file's cells as the converter reads them.
track::track_map map_of(const std::string& track) {
    track::track_map map;
    track::decode_track(reinterpret_cast<const unsigned char*>(track.data()), track.size(), map);
    return map;
}

element_table element_list() {
    element_table table;
    track::load_element_list(table);
    return table;
}

// The model library as the converter copies it into a scene file
// (driver/library_text.h), parsed as the scene's tools parse it.
scenefile::model_library model_library() {
    // Appends the library's runs until an empty one. The size is checked before each append, so
    // the text never goes past max_scene_bytes.
    driver::library_text in(model_library_path);
    std::string text;
    for (std::string_view run = in.next_run(); !run.empty(); run = in.next_run()) {
        if (text.size() + run.size() > scenefile::max_scene_bytes) {
            fail(format("The model library '%s' is larger than %zu bytes, the most a scene file "
                        "holds\r\n",
                        model_library_path, scenefile::max_scene_bytes));
        }
        text.append(run);
    }
    return scenefile::parse_library(text, model_library_path, 1);
}

// ---- JSON ------------------------------------------------------------------

// A model's name as a JSON string: as it stands, for the library's names
// are letters, digits and dashes (scenefile::parse_library refuses others),
// and so is "placeholder".
void put_name(std::string& out, std::string_view name) {
    out += '"';
    out += name;
    out += '"';
}

// {"model":M,"name":"N"} of one object, with its layer when it is named.
void put_object(std::string& out, const scenefile::scene_object& o,
                const scenefile::model_library& library, const char* layer_name = nullptr) {
    // The layer key, when given, comes first: {"layer":"terrain","model":M,"name":"N"}.
    out += '{';
    if (layer_name != nullptr) {
        out += format("\"layer\":\"%s\",", layer_name);
    }
    out += format("\"model\":%d,\"name\":", o.model);
    put_name(out, scenefile::model_for(library, o.model).name);
    out += '}';
}

void put_objects(std::string& out, const std::vector<scenefile::scene_object>& objects,
                 const scenefile::model_library& library) {
    out += '[';
    // A comma goes before every object but the first.
    for (std::size_t k = 0; k < objects.size(); ++k) {
        out += k == 0 ? "" : ",";
        put_object(out, objects[k], library);
    }
    out += ']';
}

// ---- The facts -------------------------------------------------------------

void cells(int argc, char** argv) {
    // Arguments: the track file, then the output file. The track is read before the output is
    // checked against it.
    expect(argc == 4, "cells");
    const std::string track = read_track(argv[2]);
    platform::refuse_overwriting_input(argv[3], argv[2]);
    platform::write_output_file(argv[3], cell_codes(track));
}

void set(int argc, char** argv) {
    // After the fact name, the input and the output come groups of four: column, row, layer, code.
    // Example: argc 12 gives two changes.
    expect(argc >= 8 && (argc - 4) % 4 == 0, "set");
    std::vector<cell_change> changes;
    for (int i = 4; i + 3 < argc; i += 4) {
        // Checked before each push, so the group past max_changes fails.
        if (changes.size() == max_changes) {
            fail(format("More than %zu cells changed at once\r\n", max_changes));
        }
        changes.push_back(
            {number(argv[i]), number(argv[i + 1]), layer_named(argv[i + 2]), number(argv[i + 3])});
    }
    // Cells and codes are not checked here; with_cells checks them all before it changes a byte.
    const std::string track = read_track(argv[2]);
    platform::refuse_overwriting_input(argv[3], argv[2]);
    platform::write_output_file(argv[3], with_cells(track, changes));
}

void codes(int argc, char** argv) {
    expect(argc == 4, "codes");
    // The element list is loaded only for the element layer; the terrain layer gets an empty
    // table, which it never reads under layers::terrain.
    const layer which = layer_named(argv[2]);
    const element_table table = which == layer::element ? element_list() : element_table{};
    const scenefile::model_library library = model_library();
    std::string json = "{\"codes\":[";
    bool first = true;
    for (int code = 0; code <= 255; ++code) {
        // Element codes are shown on terrain 0 and terrain codes under element 0, so the other
        // layer never alters a code's objects.
        const std::vector<scenefile::scene_object> objects =
            which == layer::element ? cell_objects(table, code, 0, layers::element)
                                    : cell_objects(table, 0, code, layers::terrain);
        // Codes that give no objects are left out of the list.
        if (objects.empty()) {
            continue;
        }
        json += first ? "" : ",";
        first = false;
        json += format("{\"code\":%d,\"objects\":", code);
        put_objects(json, objects, library);
        json += '}';
    }
    json += "]}";
    platform::write_output_file(argv[3], json);
}

void cell(int argc, char** argv) {
    expect(argc == 6, "cell");
    const int column = number(argv[3]);
    const int row = number(argv[4]);
    // The cell is checked before the track is read, so a bad cell fails without opening the file.
    check_cell(column, row);
    const std::string track = read_track(argv[2]);
    const element_table table = element_list();
    const scenefile::model_library library = model_library();
    const std::string codes = cell_codes(track);
    // Index into cell_codes: column 3, row 2 gives 32, and its terrain code sits at 932.
    const auto at = static_cast<std::size_t>(track::grid_size * (row - 1) + (column - 1));
    // Read through unsigned char so that a code above 127 keeps its value where char is signed.
    const int element = static_cast<unsigned char>(codes[at]);
    const int terrain =
        static_cast<unsigned char>(codes[static_cast<std::size_t>(track::grid_cells) + at]);

    std::string json = format("{\"column\":%d,\"row\":%d", column, row);
    for (const auto& [which, name, code] :
         {std::tuple{layer::element, "element", element}, {layer::terrain, "terrain", terrain}}) {
        const std::size_t offset = cell_offset(column, row, which);
        json += format(",\"%s\":{\"code\":%d,\"offset\":%zu,\"inFile\":%s", name, code, offset,
                       offset < track.size() ? "true" : "false");
        if (which == layer::element) {
            json +=
                format(",\"notInList\":%s", tracktext::not_in_list(table, code) ? "true" : "false");
        }
        json += '}';
    }
    json += ",\"objects\":[";
    bool first = true;
    // Terrain objects come before element objects, each tagged with its layer.
    for (const auto& [which, name] :
         {std::pair{layers::terrain, "terrain"}, std::pair{layers::element, "element"}}) {
        for (const scenefile::scene_object& o : cell_objects(table, element, terrain, which)) {
            json += first ? "" : ",";
            first = false;
            put_object(json, o, library, name);
        }
    }
    json += "]}";
    platform::refuse_overwriting_input(argv[5], argv[2]);
    platform::write_output_file(argv[5], json);
}

void pictures(int argc, char** argv) {
    // After the fact name and the output come triples of element, terrain and layers. Example:
    // argc 9 gives two pictures.
    expect(argc >= 6 && (argc - 3) % 3 == 0, "pictures");
    struct wanted {
        int element;
        int terrain;
        layers which;
    };
    std::vector<wanted> list;
    bool elements = false;
    for (int i = 3; i + 2 < argc; i += 3) {
        if (list.size() == max_pictures) {
            fail(format("More than %zu pictures at once\r\n", max_pictures));
        }
        list.push_back({number(argv[i]), number(argv[i + 1]), layers_named(argv[i + 2])});
        // Both codes are checked as each triple is parsed, before the element list or the library
        // is loaded.
        check_code(list.back().element);
        check_code(list.back().terrain);
        elements = elements || list.back().which != layers::terrain;
    }
    // The element list is loaded only when some picture asks for element objects.
    const element_table table = elements ? element_list() : element_table{};
    const scenefile::model_library library = model_library();
    std::string out;
    for (const wanted& w : list) {
        out += preview::draw_small_svg(cell_objects(table, w.element, w.terrain, w.which), library);
        // A NUL byte follows each picture and separates it from the next.
        out += '\0';
    }
    platform::write_output_file(argv[2], out);
}

void starts(int argc, char** argv) {
    expect(argc == 4, "starts");
    const std::string track = read_track(argv[2]);
    const std::vector<tracktext::start_element> list =
        tracktext::start_elements(map_of(track), element_list());
    std::string json = "{\"starts\":[";
    for (std::size_t k = 0; k < list.size(); ++k) {
        const tracktext::start_element& s = list[k];
        // Only the last start element in the list is marked turnsScene.
        json += format("%s{\"column\":%d,\"row\":%d,\"code\":%d,\"turns\":%d,\"turnsScene\":%s}",
                       k == 0 ? "" : ",", s.column, s.row, s.code, s.turns,
                       k + 1 == list.size() ? "true" : "false");
    }
    json += "]}";
    platform::refuse_overwriting_input(argv[3], argv[2]);
    platform::write_output_file(argv[3], json);
}

void notes(int argc, char** argv) {
    expect(argc == 4, "notes");
    const std::string track = read_track(argv[2]);
    const std::string text = track_notes(track, argv[2], element_list());
    platform::refuse_overwriting_input(argv[3], argv[2]);
    platform::write_output_file(argv[3], text);
}

void new_track_fact(int argc, char** argv) {
    // Arguments: the terrain code, then the output file; there is no input file to protect.
    expect(argc == 4, "new");
    platform::write_output_file(argv[3], new_track(number(argv[2])));
}

void text(int argc, char** argv) {
    expect(argc == 6, "text");
    // All three inputs are read before the output is checked against each of them.
    const std::string text = read_text(argv[2]);
    const std::string before = read_track(argv[3]);
    const std::string after = read_track(argv[4]);
    for (int input = 2; input <= 4; ++input) {
        platform::refuse_overwriting_input(argv[5], argv[input]);
    }
    platform::write_output_file(argv[5],
                                tracktext::text_with_changes(text, argv[2], before, after));
}

void fault(int argc, char** argv) {
    expect(argc == 4, "fault");
    const std::string text = read_text(argv[2]);
    std::string json = "{}";
    try {
        // A text_fault gives its line and column; a text read without one leaves "{}".
        tracktext::read_track_text(text, argv[2], false);
    } catch (const tracktext::text_fault& f) {
        json =
            "{\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column) + "}";
    }
    platform::refuse_overwriting_input(argv[3], argv[2]);
    platform::write_output_file(argv[3], json);
}

void ground(int argc, char** argv) {
    // Takes only the output path and draws the objects that stand on no cell.
    expect(argc == 3, "ground");
    platform::write_output_file(argv[2],
                                preview::draw_small_svg(ground_objects(), model_library()));
}

std::string partner_json(const pieces::descriptions& all, int code, pieces::change how) {
    const std::optional<int> p = pieces::partner(all, code, how);
    // A code without a partner for this change gives JSON null.
    return p ? std::to_string(*p) : "null";
}

void pieces_fact(int argc, char** argv) {
    expect(argc == 3, "pieces");
    const pieces::descriptions all = pieces::load_descriptions(pieces::descriptions_path);
    std::string json = "{\"pieces\":[";
    bool first = true;
    for (int code = 0; code < 256; ++code) {
        const std::optional<pieces::description>& d = all.by_code[static_cast<std::size_t>(code)];
        // Codes without a description are left out of the list.
        if (!d) {
            continue;
        }
        std::string joins;
        // Sides are listed in order 0 to 3, and only those that have a height.
        for (int s = 0; s < 4; ++s) {
            const std::optional<pieces::height>& h = d->joins[static_cast<std::size_t>(s)];
            if (h) {
                joins += format("%s\"%s\":\"%s\"", joins.empty() ? "" : ",",
                                pieces::side_letter(static_cast<pieces::side>(s)),
                                *h == pieces::height::deck ? "deck" : "ground");
            }
        }
        const auto direction = [](const std::optional<pieces::side>& s) {
            return s ? format("\"%s\"", pieces::side_letter(*s)) : std::string("null");
        };
        json +=
            format("%s{\"code\":%d,\"family\":\"%s\",\"name\":\"%s\",\"joins\":{%s},"
                   "\"faces\":%s,\"rises\":%s,\"turnCounterClockwise\":%s,"
                   "\"turnClockwise\":%s,\"mirrorEastWest\":%s,\"mirrorNorthSouth\":%s}",
                   first ? "" : ",", code, d->family.c_str(), platform::json_text(d->name).c_str(),
                   joins.c_str(), direction(d->faces).c_str(), direction(d->rises).c_str(),
                   partner_json(all, code, pieces::change::turn_counter_clockwise).c_str(),
                   partner_json(all, code, pieces::change::turn_clockwise).c_str(),
                   partner_json(all, code, pieces::change::mirror_east_west).c_str(),
                   partner_json(all, code, pieces::change::mirror_north_south).c_str());
        first = false;
    }
    json += "]}";
    // The output may not overwrite the descriptions file it was built from.
    platform::refuse_overwriting_input(argv[2], pieces::descriptions_path);
    platform::write_output_file(argv[2], json);
}

int facts(int argc, char** argv) {
    // Fails before argv[1] is read, so a missing fact name never reaches the lookup.
    if (argc < 2) {
        fail("Wrong number of parameters for 'facts'\r\n");
    }
    const std::string_view fact(argv[1]);
    if (fact == "cells") {
        cells(argc, argv);
    } else if (fact == "set") {
        set(argc, argv);
    } else if (fact == "codes") {
        codes(argc, argv);
    } else if (fact == "cell") {
        cell(argc, argv);
    } else if (fact == "pictures") {
        pictures(argc, argv);
    } else if (fact == "ground") {
        ground(argc, argv);
    } else if (fact == "starts") {
        starts(argc, argv);
    } else if (fact == "notes") {
        notes(argc, argv);
    } else if (fact == "new") {
        new_track_fact(argc, argv);
    } else if (fact == "text") {
        text(argc, argv);
    } else if (fact == "fault") {
        fault(argc, argv);
    } else if (fact == "pieces") {
        pieces_fact(argc, argv);
    } else {
        // Any fact name not listed above ends the run here.
        fail(format("Unknown fact '%s'\r\n", argv[1]));
    }
    return 0;
}

} // namespace

int facts_run(int argc, char** argv) {
    // Hands facts with the arguments to platform::run_guarded and returns what that call returns.
    return platform::run_guarded(facts, argc, argv);
}

} // namespace trackedit
