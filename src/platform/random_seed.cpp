/*
 * Fills a 64-bit seed from the platform's random source and, only when that source fails, mixes
 * one from the wall clock, the steady clock and a stack address instead.
 */
#include "platform/random_seed.h"

#include <chrono>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>

#include <bcrypt.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(_WIN32)
bool from_the_system(std::uint64_t& seed) {
    return BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}
#elif defined(__EMSCRIPTEN__)
// Emscripten's own getentropy ends the program (abort("randomDevice")) where
// it finds no random source; this asks the same sources and says when there
// is none.
// clang-format off
EM_JS(int, random_from_the_runtime, (unsigned char* out, int size), {
    var bytes = new Uint8Array(size);
    try {
        // The Web Crypto API comes first; Node.js's crypto module is the fallback where `require`
        // exists, and a missing source or a thrown error returns 0 so that the caller falls back
        // to the clocks.
        if (typeof crypto == 'object' && crypto && typeof crypto.getRandomValues == 'function') {
            crypto.getRandomValues(bytes);
        } else if (typeof process == 'object' && typeof require == 'function') {
            require('crypto').randomFillSync(bytes);
        } else {
            return 0;
        }
    } catch (e) {
        return 0;
    }
    HEAPU8.set(bytes, out);
    return 1;
});
// clang-format on

bool from_the_system(std::uint64_t& seed) {
    return random_from_the_runtime(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 0;
}
#else
bool from_the_system(std::uint64_t& seed) {
    return ::getentropy(&seed, sizeof seed) == 0;
}
#endif

std::uint64_t from_the_clocks() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch().count();
    const int here = 0;
    // Shifting the steady clock by 32 moves its fast-changing low bits into the high half, where
    // they are not XORed against the wall clock's low bits.
    return static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(since_start) << 32) ^
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&here));
}

} // namespace

std::uint64_t random_seed() {
    std::uint64_t seed = 0;
    return from_the_system(seed) ? seed : from_the_clocks();
}

} // namespace platform
