#include "gltf/scene2gltf.h"

#include "gltf/export.h"
#include "platform/failure.h"
#include "platform/whole_file.h"
#include "scenefile/scene_input.h"

#include <string>

namespace gltf {

namespace {

int export_scene(int argc, char** argv) {
    const scenefile::scene_input in =
        scenefile::read_scene_input(argc, argv, "scene2gltf", "scene-file out.glb");
    for (const std::string& note : scenefile::notes(in.library, in.content.objects, in.path)) {
        platform::say(note);
    }
    // The file is complete before it is opened: a scene that fails leaves no
    // glTF file behind.
    const glb_file glb = make_glb(in.content, in.library, in.title, in.path);
    platform::write_output_file(argv[2], {glb.head, glb.vertices, glb.indices});
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    return platform::run_guarded(export_scene, argc, argv);
}

} // namespace gltf
