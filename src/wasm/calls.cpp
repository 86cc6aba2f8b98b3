#include "wasm/calls.h"

#include "driver/run.h"
#include "gltf/scene2gltf.h"
#include "platform/failure.h"
#include "preview/preview.h"
#include "preview/svg_drawing.h"
#include "trackedit/facts.h"
#include "scenefile/scene_format.h"
#include "tracktext/programs.h"

#include <malloc.h>
#include <sys/stat.h>

#include <string>

namespace {

std::string console;

// Emscripten's C library starts with a file-creation mask of 0777, which would
// leave the output files of platform::write_output_file without any
// permission; the usual mask stands in for it.
struct usual_umask {
    usual_umask() { ::umask(022); }
} usual;

} // namespace

extern "C" {

int t2s_run(int program, int argc, char** argv) {
    int (*const runs[])(int, char**) = {run,
                                        preview::run,
                                        gltf::run,
                                        tracktext::trk2txt_run,
                                        tracktext::txt2trk_run,
                                        trackedit::facts_run};
    if (program < 0 || program >= static_cast<int>(std::size(runs))) {
        return -1;
    }
    std::string().swap(console);
    std::string* const before = platform::capture_console(&console);
    const int status = runs[program](argc, argv);
    platform::capture_console(before);
    return status;
}

const char* t2s_console() {
    return console.data();
}

std::size_t t2s_console_size() {
    return console.size();
}

void t2s_release() {
    std::string().swap(console);
}

std::size_t t2s_bytes_in_use() {
    return static_cast<std::size_t>(mallinfo().uordblks);
}

int t2s_start_model() {
    return scenefile::start_model;
}
}
