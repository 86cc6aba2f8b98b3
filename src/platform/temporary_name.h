// The names of the output writer's temporary files.
#pragma once

namespace platform {

// Writes six letters and digits (a-z, A-Z, 0-9) to `out`, no NUL: different
// from run to run (platform::random_seed) and from call to call within a
// run. A name made with them must still be created exclusively and tried
// again on a clash.
void random_suffix(char* out);

} // namespace platform
