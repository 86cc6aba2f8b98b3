// Writing a whole output file so that a failure never leaves half of it.
//
// The tools that make a file from a complete picture, model or track (as
// opposed to the converter, which streams its scene) write it in one go
// through write_output_file.
#pragma once

#include <string_view>

namespace platform {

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
