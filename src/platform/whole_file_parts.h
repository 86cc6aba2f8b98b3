// What the two systems' whole-file readers and writers (whole_file_posix.cpp,
// whole_file_windows.cpp) have in common; for them alone.
#pragma once

#include "platform/whole_file.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace platform {

// An output in parts, written one after the other.
using parts_list = std::initializer_list<std::string_view>;

// The bytes of all the parts.
std::size_t total_size(parts_list parts);

// Fails with "File '<path>' is larger than <limit.bytes> bytes, the limit for
// <limit.what>\r\n".
[[noreturn]] void fail_too_large(const char* path, input_limit limit);

// For standard output's own file, a device, a pipe: `path` opened as the
// converter opens its scene (platform::open_for_writing) and the parts
// written to it as it stands. Fails with "Could not open '<path>'\r\n" when
// it cannot be opened, "Could not write '<path>'\r\n" when a write or the
// close fails.
void write_directly(const char* path, parts_list parts);

} // namespace platform
