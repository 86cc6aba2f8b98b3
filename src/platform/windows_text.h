// Windows only, inside the platform layer: between the programs' UTF-8 and
// the UTF-16 of Windows' own functions.
#pragma once

#include <string>

namespace platform {

// UTF-16 of `utf8` (a byte that is not UTF-8 becomes U+FFFD).
std::wstring wide_of(const char* utf8);

// UTF-8 of `wide` (a lone surrogate becomes U+FFFD).
std::string utf8_of(const wchar_t* wide);

// The name to give Windows' file functions for the UTF-8 path `path`: its
// UTF-16, and, when it is longer than the old limit of 260 characters, the
// full path behind "\\?\" (or "\\?\UNC\"), so that it is taken whole.
std::wstring native_path(const char* path);

} // namespace platform
