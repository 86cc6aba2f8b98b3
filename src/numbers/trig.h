// Sine and cosine, the same double on every build and every C library.
//
// The C libraries disagree in the last place for a few percent of all
// arguments (glibc and the musl of the WebAssembly build, for instance), and
// a turn written into a glTF file or an SVG picture would then differ in its
// last digits. These are computed here in double-double arithmetic from IEEE
// additions and multiplications alone (no fused multiply-add, no C library),
// so every build gets the very same bits; for |x| < 2^30 the result is the
// double nearest to the true value (the error before the last rounding is
// below 2^-100 of it, so only arguments closer than that to a tie could round
// otherwise; none is known). Larger arguments (no scene has them: its numbers
// are at most 10^9) are reduced by a double 2 pi, exactly but to a slightly
// different angle; their result is the same on every build too. sin(-0) is
// -0; infinities and NaN give NaN.
#pragma once

namespace numbers {

double sin(double x);
double cos(double x);

} // namespace numbers
