/*
 * Implements the module's entry points. Files are made or referred to in one store before a run.
 * t2s_run picks a program from a table and runs it with the console captured into one string and
 * file access routed to that store. It then puts back the console and file store that were in
 * place before the run. The output files and the console are read after the run and kept until
 * t2s_release.
 */
#include "wasm/calls.h"

#include "driver/run.h"
#include "gltf/scene2gltf.h"
#include "platform/failure.h"
#include "platform/memory_files.h"
#include "preview/preview.h"
#include "preview/svg_drawing.h"
#include "scenefile/scene_format.h"
#include "track/placed_object.h"
#include "trackedit/facts.h"
#include "tracktext/programs.h"

#include <malloc.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Both are shared by every call below; each run starts with an empty console but keeps the files
// made before it.
std::string console;
platform::memory_files files;

} // namespace

extern "C" {

int t2s_run(int program, int argc, char** argv) {
    // The table's order must match the t2s_program values, because the program number is used
    // directly as the index.
    int (*const runs[])(int, char**) = {driver::run,
                                        preview::run,
                                        gltf::run,
                                        tracktext::trk2txt_run,
                                        tracktext::txt2trk_run,
                                        trackedit::facts_run};
    if (program < 0 || program >= static_cast<int>(std::size(runs))) {
        return -1;
    }
    // Swapping with an empty string frees the previous run's console memory instead of only
    // clearing it.
    std::string().swap(console);
    std::string* const before = platform::capture_console(&console);
    platform::memory_files* const system = platform::memory_files::use(&files);
    const int status = runs[program](argc, argv);
    platform::memory_files::use(system);
    platform::capture_console(before);
    return status;
}

char* t2s_file(const char* name, std::size_t size) {
    return files.make(name, size);
}

void t2s_refer(const char* name, const char* bytes, std::size_t size) {
    files.refer(name, std::string_view(bytes, size));
}

const char* t2s_file_bytes(const char* name) {
    const std::optional<std::string_view> bytes = files.find(name);
    // An empty file may have null data, so "" is returned in its place; null then means only that
    // no such file exists.
    return !bytes ? nullptr : bytes->data() != nullptr ? bytes->data() : "";
}

std::size_t t2s_file_size(const char* name) {
    const std::optional<std::string_view> bytes = files.find(name);
    return bytes ? bytes->size() : 0;
}

const char* t2s_console() {
    return console.data();
}

std::size_t t2s_console_size() {
    return console.size();
}

void t2s_release() {
    std::string().swap(console);
    files.clear();
}

std::size_t t2s_bytes_in_use() {
    return static_cast<std::size_t>(mallinfo().uordblks);
}

int t2s_start_model() {
    return scenefile::start_model;
}

int t2s_grid_size() {
    return track::grid_size;
}

double t2s_cell_size() {
    return scenefile::cell_size;
}
}
