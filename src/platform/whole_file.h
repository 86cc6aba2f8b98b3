// Whole files in and out, for the tools that read an input in one go and make
// their output complete before they write it (as opposed to the converter,
// which streams its scene).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte of the file `path`, read in binary. Fails through platform::fail
// with "Could not open '<path>'\r\n" when it cannot be opened and "Could not
// read '<path>'\r\n" when reading fails (a directory, an I/O error).
std::string read_whole_file(const char* path);

// Refuses, with "Will not write the output over the input file
// '<output>'\r\n", an output path that names the input file (under any
// spelling or through a link): writing it would destroy the input.
void refuse_overwriting_input(const char* output, const char* input);

// Writes `bytes` to `path`.
//
// When `path` is missing or names a regular file, the bytes go to a new
// temporary file in the same folder, which then takes the place of `path` in
// one rename: a failed run leaves `path` as it was (missing or with its old
// contents) and removes nothing but its own temporary file. Anything else
// (a device such as /dev/stdout or /dev/full, a pipe) is opened and written
// directly, like fopen(path, "wb"), and is never removed.
//
// Fails through platform::fail with "Could not open '<path>'\r\n" when the
// file (or its temporary companion) cannot be created, and with
// "Could not write '<path>'\r\n" when writing, flushing or closing fails.
void write_output_file(const char* path, std::string_view bytes);

} // namespace platform
