// A number that differs from run to run, for names that others should not
// guess (the output writer's temporary files).
#pragma once

#include <cstdint>

namespace platform {

// 64 bits from the system's random source where there is one: getentropy on
// Linux, BCryptGenRandom on Windows; in the WebAssembly build the Web Crypto
// API (globalThis.crypto) or, under Node.js, its crypto module. Where there
// is none (an ES module under Node.js 18, which has no globalThis.crypto), it
// is made of the clocks and an address, which still differ from run to run.
// Never fails and never ends the process. Names made from it must still be
// created exclusively (O_EXCL) and tried again on a clash: the seed makes a
// clash unlikely, not impossible.
std::uint64_t random_seed();

} // namespace platform
