/*
 * Builds a scene_input from the command line in a fixed order: the argument count, then the scene
 * read whole and parsed, then the overwrite check, then the library. Each failure therefore gives
 * the first message that applies.
 */
#include "scenefile/scene_input.h"

#include "platform/failure.h"
#include "platform/whole_file.h"

namespace scenefile {

namespace {

// The file's own name, without the folders in front of it.
std::string base_name(const std::string& path) {
    // Only '/' counts as a separator; a path without one is kept whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

scene_input read_scene_input(int argc, char** argv, const char* program, const char* example) {
    platform::expect_two_arguments(argc, argv, program, example);
    scene_input in;
    in.path = argv[1];
    in.title = base_name(in.path);
    in.content =
        read_scene(platform::read_whole_file(argv[1], {max_scene_bytes, "a scene file"}), in.path);
    platform::refuse_overwriting_input(argv[2], argv[1]);
    in.library = parse_library(in.content.library, in.path, in.content.library_line);
    return in;
}

} // namespace scenefile
