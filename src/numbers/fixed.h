// Numbers printed with a fixed number of decimals, the same digits on every
// build and every C++ library.
//
// `put_fixed` writes `v` exactly as printf's "%1.<decimals>f" writes it with
// the C library of Debian (glibc): the exact binary value of the double,
// rounded to the nearest multiple of 10^-decimals, a tie to the even one; a
// minus sign whenever the sign bit is set ("-0.000", also for a value that
// rounds to zero); "inf", "-inf", "nan" and "-nan" for the values that are no
// numbers.
//
// With trailing_zeros::drop it writes the same rounded value in its shortest
// form: the zeros at the end of the decimals are left out, and the point
// with them when no decimal is left ("2.5" for 2.5, "3" for 3.0004 with three
// decimals); a value that rounds to zero is "0", without a sign.
//
// It does not depend on the C library or on std::to_chars, so the native
// build and the WebAssembly build (whose C++ library has no floating-point
// to_chars) print the very same bytes.
#pragma once

#include "numbers/digits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace numbers {

// The most any call writes: a sign, the 309 digits of the largest double, the
// point and three decimals.
constexpr std::size_t fixed_room = 320;

enum class trailing_zeros { keep, drop };

// What put_fixed does for infinities, NaN and sizes of 2^52 and more.
char* put_fixed_rare(char* out, double v, int decimals, trailing_zeros zeros);

// Writes `v` with `decimals` (0 to 3) digits after the point into `out`, which
// has room for `fixed_room` characters; returns the end of what it wrote. No
// terminating NUL. Inline: the converter writes four numbers a line.
inline char* put_fixed(char* out, double v, int decimals,
                       trailing_zeros zeros = trailing_zeros::keep) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    if (((bits >> 52) & 0x7ff) >= 1023 + 52) {
        return put_fixed_rare(out, v, decimals, zeros);
    }
    const std::uint64_t q = rounded_units(v, decimals);
    if (zeros == trailing_zeros::drop && q == 0) {
        *out = '0';
        return out + 1;
    }
    if ((bits >> 63) != 0) {
        *out++ = '-';
    }
    return zeros == trailing_zeros::drop ? put_units_trimmed(out, q, decimals)
                                         : put_units(out, q, decimals);
}

} // namespace numbers
