#include "preview/preview.h"

#include "platform/failure.h"
#include "platform/whole_file.h"
#include "preview/svg_drawing.h"
#include "scenefile/scene_input.h"

#include <string>

namespace preview {

namespace {

int draw(int argc, char** argv) {
    const scenefile::scene_input in =
        scenefile::read_scene_input(argc, argv, "scene2svg", "scene-file preview.svg");
    // The picture is complete before its file is opened: a scene that fails
    // leaves no SVG file behind.
    platform::write_output_file(argv[2],
                                draw_svg(in.content.objects, in.library, in.title, in.path));
    for (const std::string& note : scenefile::notes(in.library, in.content.objects, in.path)) {
        platform::say(note);
    }
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    return platform::run_guarded(draw, argc, argv);
}

} // namespace preview
