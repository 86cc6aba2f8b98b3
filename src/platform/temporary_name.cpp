/*
 * Makes six-character name suffixes by advancing a splitmix64 state, seeded once per run, and
 * spelling the mixed value in base 62.
 */
#include "platform/temporary_name.h"

#include "platform/random_seed.h"

#include <cstdint>

namespace platform {

void random_suffix(char* out) {
    static std::uint64_t state = random_seed();
    // splitmix64
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    static constexpr char alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each character takes the value's lowest base-62 digit, then divides it away.
    for (int i = 0; i < 6; ++i) {
        out[i] = alphabet[z % 62];
        z /= 62;
    }
}

} // namespace platform
