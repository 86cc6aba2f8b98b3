// Emscripten's C library starts with a file-creation mask of 0777, so a file
// that a program creates with the mode "0666 less the mask" (as
// platform::write_output_file does) would end up with no permissions at all.
// The programs under Node.js take the mask of their process instead, as a
// native program inherits it; linked into each of them.
#include <emscripten.h>
#include <sys/stat.h>

namespace {

EM_JS(int, process_umask, (), { return process.umask(); });

struct take_process_umask {
    take_process_umask() { ::umask(static_cast<mode_t>(process_umask())); }
} taken;

} // namespace
