#include "gltf/scene2gltf.h"

int main(int argc, char** argv) {
    return gltf::run(argc, argv);
}
