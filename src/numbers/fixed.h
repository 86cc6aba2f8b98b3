// Numbers printed with a fixed number of decimals, the same digits on every
// build and every C++ library.
//
// `put_fixed` writes `v` exactly as printf's "%1.<decimals>f" writes it with
// the C library of Debian (glibc): the exact binary value of the double,
// rounded to the nearest multiple of 10^-decimals, a tie to the even one; a
// minus sign whenever the sign bit is set ("-0.000", also for a value that
// rounds to zero); "inf", "-inf", "nan" and "-nan" for the values that are no
// numbers. It does not depend on the C library or on std::to_chars, so the
// native build and the WebAssembly build (whose C++ library has no
// floating-point to_chars) print the very same bytes.
#pragma once

#include <cstddef>

namespace numbers {

// The most any call writes: a sign, the 309 digits of the largest double, the
// point and three decimals.
constexpr std::size_t fixed_room = 320;

// Writes `v` with `decimals` (0 to 3) digits after the point into `out`, which
// has room for `fixed_room` characters; returns the end of what it wrote. No
// terminating NUL.
char* put_fixed(char* out, double v, int decimals);

} // namespace numbers
