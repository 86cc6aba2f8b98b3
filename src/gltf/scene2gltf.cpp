#include "gltf/scene2gltf.h"

#include "gltf/export.h"
#include "platform/failure.h"
#include "platform/output_file.h"
#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace gltf {

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string read_whole_file(const char* path) {
    std::unique_ptr<std::FILE, file_closer> in(std::fopen(path, "rb"));
    if (!in) {
        platform::fail(platform::format("Could not open '%s'\r\n", path));
    }
    std::string text;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        text.append(buffer, n);
    }
    if (std::ferror(in.get())) {
        platform::fail(platform::format("Could not read '%s'\r\n", path));
    }
    return text;
}

// The file's own name, without the directories in front of it.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int export_scene(int argc, char** argv) {
    if (argc != 3) {
        platform::fail(
            platform::format("Wrong number of parameters\r\nExample: %s scene-file out.glb\r\n",
                             argc > 0 && argv[0] != nullptr ? argv[0] : "scene2gltf"));
    }
    const std::string scene_path = argv[1];
    const scenefile::scene s = scenefile::read_scene(read_whole_file(argv[1]), scene_path);
    const scenefile::model_library library =
        scenefile::parse_library(s.library, scene_path, s.library_line);
    for (const std::string& note : scenefile::notes(library, s.objects, scene_path)) {
        platform::say(note);
    }
    // The file is complete before it is opened: a scene that fails leaves no
    // glTF file behind.
    platform::write_output_file(argv[2], glb_bytes(s, library, base_name(scene_path)));
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    try {
        return export_scene(argc, argv);
    } catch (const platform::failure& f) {
        platform::say(f.message);
    } catch (const std::bad_alloc&) {
        platform::say("Out of memory\r\n");
    }
    return 1;
}

} // namespace gltf
