#include "driver/run.h"

#include "driver/gather.h"
#include "driver/orient.h"
#include "driver/scene.h"
#include "driver/scene_writer.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "track/element_list.h"
#include "track/readtrk.h"

#include <new>
#include <vector>

namespace driver {

namespace {

int convert(int argc, char** argv) {
    platform::expect_two_arguments(argc, argv, "trk2scene", "input.trk output");
    std::vector<track::placed_object> objects;
    scene s;
    try {
        objects.resize(track::max_objects);
        s.list.reserve(track::max_objects);
    } catch (const std::bad_alloc&) {
        platform::fail("Out of memory\r\n");
    }
    int count = 0;
    track::readtrk(argv[1], objects.data(), &count);
    gather(objects.data(), count, s);
    orient_pass(s);
    // Writing the scene over one of the files it is made from would destroy
    // that file (the model library even before it is copied).
    const char* const inputs[] = {argv[1], track::element_list_path, model_library_path};
    for (const char* input : inputs) {
        if (platform::same_file(argv[2], input)) {
            platform::fail(
                platform::format("Will not write the scene over the input file '%s'\r\n", argv[2]));
        }
    }
    // A scene written to standard output comes behind the rotation lines:
    // opening it there flushes them first (platform::open_for_writing).
    write_scene(argv[2], s);
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    return platform::run_guarded(convert, argc, argv);
}

} // namespace driver
