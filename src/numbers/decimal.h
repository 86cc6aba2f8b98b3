// Decimal numbers read from text, the same value on every build and every C++
// library.
//
// `read_decimal` takes a whole field in the notation of std::from_chars with
// std::chars_format::fixed | std::chars_format::scientific, limited to finite
// numbers:
//
//   [-] digits [. [digits]] [(e|E) [+|-] digits]     or     [-] . digits [...]
//
// (no '+' in front, no blanks, no hexadecimal, no "inf" or "nan"; any number
// of digits). Its value is the double nearest to the decimal value, a tie to
// the even one, as the C library's strtod and from_chars give it; "-0" reads as
// -0.0. A value too small for any double reads as the zero of its sign, as
// strtod reads it ("1e-400" and "2.4e-324" as 0, while "2.5e-324" rounds up
// to the smallest subnormal double); only a value that rounds to infinity
// ("1e309") is refused, being beyond the range of doubles.
//
// It depends neither on the C library nor on std::from_chars, so the native
// build and the WebAssembly build (whose C++ library has no floating-point
// from_chars) read the very same values. The common short forms are read
// directly; long ones exactly, in big-integer arithmetic, in time linear in the
// length of the field.
#pragma once

#include <string_view>

namespace numbers {

// True, with the value in `out`, when all of `field` is such a number in
// range; false (and `out` unchanged) otherwise.
bool read_decimal(std::string_view field, double& out);

} // namespace numbers
