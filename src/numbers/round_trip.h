// Numbers printed short and exact: a text that reads back as the very same
// double, the same digits on every build.
//
// `put_round_trip` writes a finite double as
//   - a whole number below 2^53 in size as an integer: "140", "-3", "0" (also
//     for -0.0);
//   - a number that is the double nearest to a decimal of at most three
//     places (as every number a converted scene holds) as that decimal, with
//     no zeros at its end: "0.125", "-2.5", "1000000.001";
//   - any other with the digits of the Grisu2 algorithm, in the notation of
//     RapidJSON's Writer::Double (whose digits these are, byte for byte):
//     "0.7071067811865476", "1.2345e-7", "1e30".
// Each reads back (numbers::read_decimal, strtod, a JSON reader) as the
// double that was written. It depends on no library, so the native build and
// the WebAssembly build print the same bytes.
#pragma once

#include "numbers/digits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace numbers {

// The most any call writes (a sign, 17 digits, a point, up to 21 places
// before it and an exponent of 5 characters).
constexpr std::size_t round_trip_room = 32;

// The Grisu2 digits of the finite `v` in RapidJSON's notation, the third
// form above.
char* put_grisu2(char* out, double v);

// Writes the finite double `v` into `out`, which has room for
// `round_trip_room` characters; returns the end of what it wrote. No
// terminating NUL. Inline: the glTF writer writes three numbers a node.
inline char* put_round_trip(char* out, double v) {
    const double size = std::fabs(v);
    if (size < 9007199254740992.0) { // 2^53: every whole number below is exact
        const auto whole = static_cast<std::uint64_t>(size);
        if (static_cast<double>(whole) == size) {
            if (v < 0) {
                *out++ = '-';
            }
            return put_unsigned(out, whole);
        }
    }
    if (size < 1e12) {
        // k / 1000 for the integer k nearest to v * 1000 reads back as v
        // when v is the double nearest to that decimal, and no other decimal
        // of at most three places does.
        const std::uint64_t k = rounded_units(size, 3);
        if (static_cast<double>(k) / 1000 == size) {
            if (v < 0) {
                *out++ = '-';
            }
            return put_units_trimmed(out, k, 3);
        }
    }
    return put_grisu2(out, v);
}

} // namespace numbers
