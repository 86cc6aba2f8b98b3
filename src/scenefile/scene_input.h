// The input of a program that shows a scene file (scene2svg, scene2gltf):
// its command line checked, the scene read and its library parsed, and an
// output path over the scene refused, in this order and with these
// messages, through platform::fail:
//
//   - not exactly two arguments: "Wrong number of parameters\r\nExample:
//     <argv[0]> <example>\r\n" (platform::expect_two_arguments);
//   - argv[1] unreadable or larger than max_scene_bytes, or no scene file:
//     the messages of platform::read_whole_file and read_scene;
//   - argv[2] naming argv[1]: "Will not write the output over the input file
//     '<argv[2]>'\r\n" (platform::refuse_overwriting_input);
//   - a library that is ours but malformed: the messages of parse_library.
//
// Nothing is written: the program writes its output once it is complete.
#pragma once

#include "scenefile/model_library.h"
#include "scenefile/scene_file.h"

#include <string>

namespace scenefile {

struct scene_input {
    std::string path;  // argv[1], as messages quote it
    std::string title; // its file name, without the folders in front of it
    scene content;
    model_library library;
};

// `program` stands in for a missing argv[0]; `example` is the usage's
// arguments ("scene-file preview.svg").
scene_input read_scene_input(int argc, char** argv, const char* program, const char* example);

} // namespace scenefile
