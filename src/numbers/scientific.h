// Numbers printed in scientific notation, the same digits on every build.
//
// `put_scientific` writes `v` exactly as printf's "%1.<decimals>e" writes it
// with the C library of Debian (glibc): the exact binary value of the double
// rounded to decimals + 1 significant digits, a tie to the even one, one
// digit before the point, and the exponent with its sign and at least two
// digits ("-1.0000e+00", "2.5000e-07", "1.7977e+308"); zero as "0.0000e+00"
// with the sign bit's minus ("-0.0000e+00"); "inf", "-inf", "nan" and "-nan"
// for the values that are no numbers. It does not depend on the C library.
#pragma once

#include <cstddef>

namespace numbers {

// The most any call writes with up to 17 decimals: a sign, 18 digits, the
// point, "e", the exponent's sign and three digits.
constexpr std::size_t scientific_room = 32;

// Writes `v` with `decimals` (0 to 17) digits after the point into `out`,
// which has room for `scientific_room` characters; returns the end of what it
// wrote. No terminating NUL.
char* put_scientific(char* out, double v, int decimals);

} // namespace numbers
