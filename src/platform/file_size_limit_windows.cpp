#include "platform/file_size_limit.h"

namespace platform {

// Windows limits no file's size per process: a write fails only when the
// disk is full, and that is reported anyway.
writes_fail_at_file_size_limit::writes_fail_at_file_size_limit() = default;
writes_fail_at_file_size_limit::~writes_fail_at_file_size_limit() = default;

} // namespace platform
