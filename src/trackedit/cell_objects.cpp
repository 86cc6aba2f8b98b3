#include "trackedit/cell_objects.h"

#include "driver/gather.h"
#include "driver/scene.h"
#include "driver/scene_writer.h"
#include "platform/failure.h"
#include "track/element_pass.h"
#include "track/terrain.h"
#include "trackedit/cell_edit.h"

#include <string>

namespace trackedit {

namespace {

// The cell whose position is the origin of the track: x = 2c - 2 = 0 and
// y = 60 - 2r = 0, so that its records stand where they stand from any cell.
constexpr int origin_column = 1;
constexpr int origin_row = 30;

// The records of one pass through gather into a scene list of their own (the
// two passes of a cell never meet in a scene file: every terrain record comes
// before every element record), and out as object lines without the offsets
// that orient_pass would set.
scenefile::scene_object object_of(const driver::object_line& line) {
    scenefile::scene_object o;
    o.model = line.model;
    o.z = line.z;
    o.x = line.x;
    o.y = line.y;
    o.angle = line.angle;
    o.kind = line.kind - '0';
    return o;
}

void add_lines(const track::placed_object* records, int count,
               std::vector<scenefile::scene_object>& out) {
    driver::scene s;
    s.list.reserve(count);
    // A start element's rotation line is a report of the whole run, not of
    // the cell: it is kept from the console.
    struct kept_from_console {
        std::string reports;
        std::string* before = platform::capture_console(&reports);
        ~kept_from_console() { platform::capture_console(before); }
    } quiet;
    driver::gather(records, count, s);
    s.offsets = {0.0f, 0.0f, 0.0f};
    driver::for_each_object_line(
        s, [&](const driver::object_line& line) { out.push_back(object_of(line)); });
}

} // namespace

std::vector<scenefile::scene_object> cell_objects(const track::element_table& table, int element,
                                                  int terrain, layers which) {
    check_code(element);
    check_code(terrain);
    std::vector<scenefile::scene_object> objects;
    if (which != layers::element) {
        const track::placed_object ground =
            track::terrain_object(origin_column, origin_row, terrain);
        add_lines(&ground, 1, objects);
    }
    if (which != layers::terrain) {
        track::placed_object records[2];
        int count = 0;
        for (const track::element_model& entry : table.entry[element]) {
            if (entry.model != 0) {
                records[count++] =
                    track::element_object(origin_column, origin_row, element, terrain, entry);
            }
        }
        add_lines(records, count, objects);
    }
    return objects;
}

std::vector<scenefile::scene_object> ground_objects() {
    driver::scene s;
    s.offsets = {0.0f, 0.0f, 0.0f};
    return {object_of(driver::leading_line(s))};
}

} // namespace trackedit
