#!/usr/bin/env python3
"""Writes src/gltf/srgb_table.cpp: glTF's linear colour factor of each 8-bit
sRGB component, the double nearest to the true value (mpmath, 300 bits), so
that no C library's pow decides it (glibc's, musl's and MinGW's disagree in
the last place for some of the 256).

    tools/srgb_table.py > src/gltf/srgb_table.cpp

For a component v, c = v / 255 (a double); the factor is c / 12.92 up to
c = 0.04045, else ((c + 0.055) / 1.055) ** 2.4, every step before the power
in double arithmetic as the C++ formula reads, the power exact.
"""
import mpmath

mpmath.mp.prec = 300


def factor(v):
    c = v / 255.0
    if c <= 0.04045:
        return c / 12.92
    return float(mpmath.power(mpmath.mpf((c + 0.055) / 1.055), mpmath.mpf(2.4)))


print('''// Made by tools/srgb_table.py (mpmath): do not edit by hand.
#include "gltf/frame.h"

#include <array>

namespace gltf {

namespace {

// srgb_to_linear(v) for v = 0..255: each the double nearest to the true
// value (frame.h).
constexpr std::array<double, 256> factors = {''')
entries = [f'{factor(v).hex()},' for v in range(256)]
width = max(len(e) for e in entries)
for v, e in enumerate(entries):
    print(f'    {e.ljust(width)} // {v}')
print('''};

} // namespace

double srgb_to_linear(int value) {
    return factors[static_cast<unsigned>(value) & 255u];
}

} // namespace gltf''')
