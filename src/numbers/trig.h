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
//
// `cos_sin` gives both at once, for one reduction of the argument;
// `cos_sin_degrees` those of an angle in degrees, exact (0, 1 or -1) at every
// multiple of 90 degrees; `turn_cache` computes those of each distinct angle
// once, for the objects of a scene, which share a handful of angles.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace numbers {

double sin(double x);
double cos(double x);

struct cos_sin {
    double cos = 1;
    double sin = 0;
};

// {cos(x), sin(x)}, the very doubles of the two functions above.
cos_sin cos_and_sin(double x);

// The cosine and sine of `degrees`: exact at every multiple of 90 degrees,
// however large (the remainder of a whole number of quarters by 4 is exact);
// otherwise those of degrees * pi / 180.
cos_sin cos_and_sin_of_degrees(double degrees);

// The cosine and sine of angles in radians, each distinct angle (by its bits:
// -0.0 is not 0.0) computed once and then looked up.
class turn_cache {
  public:
    cos_sin of(double angle);

  private:
    std::unordered_map<std::uint64_t, cos_sin> known_;
    // The angle asked for last, which the next object often shares.
    std::uint64_t last_bits_ = 0;
    cos_sin last_{1, 0}; // of +0.0
};

} // namespace numbers
