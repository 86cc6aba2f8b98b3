// Questions about files that the C library alone does not answer.
#pragma once

#include <cstdio>

namespace platform {

// Opens `path` like fopen(path, mode). Paths are UTF-8 on every system: on
// Windows they are opened by their UTF-16 names, and a long one (beyond the
// 260 characters of the old limit) as a long path.
std::FILE* open_file(const char* path, const char* mode);

// True where the system refuses to open a folder as a file (Windows) and
// `path` names a folder. Linux opens a folder and then fails to read it; the
// readers count such a folder as opened and unreadable, so that both systems
// say "Could not read" of it.
bool is_unopened_folder(const char* path);

// True when both paths name one and the same existing regular file (also
// through links or different spellings of the path).
bool same_file(const char* a, const char* b);

// Opens `path` for writing like open_file(path, "wb"), except when it is the
// file that standard output already writes to (/dev/stdout, or the file
// standard output is redirected to): then the output goes on through a
// duplicate of standard output, behind what was written there already,
// instead of emptying the file. Null when the file cannot be opened.
std::FILE* open_for_writing(const char* path);

} // namespace platform
