// Text eight bytes at a time: a word of eight bytes and the marks of the
// bytes in it that equal a given byte, for searching and counting a byte in a
// long text without looking at each byte on its own.
//
//   const std::uint64_t w = platform::byte_words::load(p);  // p[0] in the lowest byte
//   const std::uint64_t lf = platform::byte_words::marks(w, '\n');
//   // bit 7 of each byte of `lf` set where p[i] == '\n', every other bit clear
//
// The marks are exact (no false marks, whatever the other bytes are), so they
// can be counted as well as searched.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::byte_words {

// `b` in each of the eight bytes.
constexpr std::uint64_t every_byte(unsigned char b) {
    return 0x0101010101010101ull * b;
}

// The eight bytes at `at`, at[0] in the lowest byte on every build.
inline std::uint64_t load(const char* at) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, at, 8);
    } else {
        for (int i = 7; i >= 0; --i) {
            w = w << 8 | static_cast<unsigned char>(at[i]);
        }
    }
    return w;
}

// Bit 7 of every byte of `w` that equals `b`, and nothing else.
inline std::uint64_t marks(std::uint64_t w, unsigned char b) {
    const std::uint64_t x = w ^ every_byte(b); // 0 where the byte is b
    const std::uint64_t low7 = every_byte(0x7f);
    return ~(((x & low7) + low7) | x | low7);
}

} // namespace platform::byte_words
