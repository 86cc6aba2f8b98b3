/*
 * Entry point: hands the command line to gltf::run and returns its status.
 */
#include "gltf/scene2gltf.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return gltf::run(argc, argv);
}
