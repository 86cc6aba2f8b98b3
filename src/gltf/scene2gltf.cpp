#include "gltf/scene2gltf.h"

#include "gltf/export.h"
#include "platform/failure.h"
#include "platform/whole_file.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#include <string>

namespace gltf {

namespace {

// The file's own name, without the directories in front of it.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int export_scene(int argc, char** argv) {
    platform::expect_two_arguments(argc, argv, "scene2gltf", "scene-file out.glb");
    const std::string scene_path = argv[1];
    const scenefile::scene s = scenefile::read_scene(
        platform::read_whole_file(argv[1], {scenefile::max_scene_bytes, "a scene file"}),
        scene_path);
    platform::refuse_overwriting_input(argv[2], argv[1]);
    const scenefile::model_library library =
        scenefile::parse_library(s.library, scene_path, s.library_line);
    for (const std::string& note : scenefile::notes(library, s.objects, scene_path)) {
        platform::say(note);
    }
    // The file is complete before it is opened: a scene that fails leaves no
    // glTF file behind.
    const glb_file glb = make_glb(s, library, base_name(scene_path), scene_path);
    platform::write_output_file(argv[2], {glb.head, glb.vertices, glb.indices});
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    return platform::run_guarded(export_scene, argc, argv);
}

} // namespace gltf
