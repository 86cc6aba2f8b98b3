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
// -0.0. Like from_chars it refuses a value out of the range of doubles: one
// that rounds to infinity, and one that is not zero but rounds to zero (a
// value that rounds to a subnormal double is read as that).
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
