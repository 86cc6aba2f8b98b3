#include "preview/preview.h"

#include "platform/failure.h"
#include "platform/whole_file.h"
#include "preview/svg_drawing.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#include <string>

namespace preview {

namespace {

// The file's own name, without the directories in front of it.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int draw(int argc, char** argv) {
    platform::expect_two_arguments(argc, argv, "scene2svg", "scene-file preview.svg");
    const std::string scene_path = argv[1];
    const scenefile::scene scene = scenefile::read_scene(
        platform::read_whole_file(argv[1], {scenefile::max_scene_bytes, "a scene file"}),
        scene_path);
    platform::refuse_overwriting_input(argv[2], argv[1]);
    const scenefile::model_library library =
        scenefile::parse_library(scene.library, scene_path, scene.library_line);
    // The picture is complete before its file is opened: a scene that fails
    // leaves no SVG file behind.
    platform::write_output_file(
        argv[2], draw_svg(scene.objects, library, base_name(scene_path), scene_path));
    for (const std::string& note : scenefile::notes(library, scene.objects, scene_path)) {
        platform::say(note);
    }
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    return platform::run_guarded(draw, argc, argv);
}

} // namespace preview
