// One whole run of scene2gltf, from the command line to the exit status.
#pragma once

namespace gltf {

// Exports the scene file argv[1] as the binary glTF file argv[2]. Every
// message goes to standard output (platform::say): the placeholder notes of
// scenefile::notes, and on an error its message. Returns 0 after a complete
// run and 1 after an error, in which case no glTF file is written (a file
// already at argv[2] stays as it was).
int run(int argc, char** argv);

} // namespace gltf
