// The entry points of the JavaScript module (trk2scene-module.mjs): the five
// programs, run in-process on files that the module's JavaScript hands over
// as bytes and that stay in the module's memory (platform/memory_files.h),
// with their console captured.
//
// Each call is one whole run of a program, exactly as its command line runs
// it (same code, same messages, same exit status), and leaves nothing behind
// in the module: every failure goes through platform::fail to the program's
// run, which reports it; every allocation of the run is given back before it
// returns, except the captured console and the files, which t2s_release gives
// back.
#pragma once

#include <cstddef>

extern "C" {

// Which program a call runs.
enum t2s_program {
    t2s_trk2scene = 0,
    t2s_scene2svg = 1,
    t2s_scene2gltf = 2,
    t2s_trk2txt = 3,
    t2s_txt2trk = 4,
    t2s_facts = 5, // the track editor's facts (trackedit/facts.h)
};

// Makes the file `name` (NUL-terminated UTF-8) of the next run, with room for
// `size` bytes that the caller fills; returns where they start.
char* t2s_file(const char* name, std::size_t size);

// Makes the file `name` of the next run hold the `size` bytes at `bytes`,
// which the caller keeps unchanged (the built-in data files); no copy.
void t2s_refer(const char* name, const char* bytes, std::size_t size);

// Runs `program` with the command line argv[0..argc) on the files made
// before (no other file exists for it) and returns its exit status; -1 for an
// unknown program. What the run printed and the files are held until
// t2s_release.
int t2s_run(int program, int argc, char** argv);

// The bytes of the file `name` after the run (its output), or null when
// there is no such file; their number.
const char* t2s_file_bytes(const char* name);
std::size_t t2s_file_size(const char* name);

// The bytes the last run printed, and their number.
const char* t2s_console();
std::size_t t2s_console_size();

// Gives back the memory of the captured console and of the files, and forgets
// them.
void t2s_release();

// The allocator's count of bytes in use (mallinfo's uordblks).
std::size_t t2s_bytes_in_use();

// The model number of the start element, which scene2svg rings in red
// (scenefile::start_model).
int t2s_start_model();

// The number of cells along each side of a track's square grid (30), and the
// width of a cell in scene units (scenefile::cell_size, 32).
int t2s_grid_size();
double t2s_cell_size();
}
