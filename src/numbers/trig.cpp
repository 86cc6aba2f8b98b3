#include "numbers/trig.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace numbers {

namespace {

// A double-double: the unevaluated sum hi + lo with |lo| at most half an ulp
// of hi.
struct dd {
    double hi;
    double lo;
};

dd two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

dd quick_two_sum(double a, double b) { // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split of a (|a| below 2^996) into two halves of 26 bits.
dd split(double a) {
    const double t = 134217729.0 * a; // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly, without a fused multiply-add (Dekker).
dd two_product(double a, double b) {
    const double p = a * b;
    const dd x = split(a);
    const dd y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

dd add(dd a, dd b) {
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

dd multiply(dd a, dd b) {
    dd p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

dd divide(dd a, double b) {
    const double q1 = a.hi / b;
    dd p = two_product(q1, b);
    dd r = two_sum(a.hi, -p.hi);
    r.lo += a.lo - p.lo;
    const double q2 = (r.hi + r.lo) / b;
    return quick_two_sum(q1, q2);
}

// pi / 2 in ten pieces of at most 23 significant bits each (together within
// 2^-229 of it): a multiple k * piece with k below 2^30 is an exact double.
constexpr double half_pi[] = {0x1.921fb4p+0,   0x1.4442d0p-24,  0x1.846980p-48,  0x1.3198a0p-69,
                              0x1.701b80p-92,  0x1.cd1290p-115, 0x1.270440p-142, 0x1.4cf980p-164,
                              0x1.d00828p-185, 0x1.bea638p-207};
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double reduced_limit = 0x1p30;
constexpr double tiny = 0x1p-27; // below it sin x rounds to x and cos x to 1

// x - k pi / 2 for the integer k nearest to x * 2 / pi, and k modulo 4.
dd reduce(double x, int& quadrant) {
    const double k = std::nearbyint(x * two_over_pi);
    dd r{x, 0.0};
    for (double piece : half_pi) {
        r = add(r, dd{-k * piece, 0.0}); // k * piece is exact
    }
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return r;
}

// sin r and cos r for |r| up to a little more than pi / 4, by their series
// in Horner's form: 29 and 28 terms leave less than 2^-110.
dd sin_series(dd r) {
    const dd r2 = multiply(r, r);
    dd sum{1.0, 0.0};
    for (int n = 14; n >= 1; --n) {
        sum =
            add(dd{1.0, 0.0}, divide(multiply(dd{-r2.hi, -r2.lo}, sum), (2.0 * n) * (2.0 * n + 1)));
    }
    return multiply(r, sum);
}

dd cos_series(dd r) {
    const dd r2 = multiply(r, r);
    dd sum{1.0, 0.0};
    for (int n = 14; n >= 1; --n) {
        sum =
            add(dd{1.0, 0.0}, divide(multiply(dd{-r2.hi, -r2.lo}, sum), (2.0 * n - 1) * (2.0 * n)));
    }
    return sum;
}

double rounded(dd v) {
    return v.hi + v.lo;
}

// Whether `x` is in the range of exact reduction; if not, brings it there by
// an exact remainder of a double 2 pi.
double in_range(double x) {
    if (std::fabs(x) < reduced_limit) {
        return x;
    }
    return std::fmod(x, 2 * 0x1.921fb54442d18p+1);
}

} // namespace

double sin(double x) {
    if (!std::isfinite(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::fabs(x) < tiny) {
        return x;
    }
    int quadrant = 0;
    const dd r = reduce(in_range(x), quadrant);
    switch (quadrant) {
    case 0:
        return rounded(sin_series(r));
    case 1:
        return rounded(cos_series(r));
    case 2:
        return -rounded(sin_series(r));
    default:
        return -rounded(cos_series(r));
    }
}

double cos(double x) {
    if (!std::isfinite(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::fabs(x) < tiny) {
        return 1.0;
    }
    int quadrant = 0;
    const dd r = reduce(in_range(x), quadrant);
    switch (quadrant) {
    case 0:
        return rounded(cos_series(r));
    case 1:
        return -rounded(sin_series(r));
    case 2:
        return -rounded(cos_series(r));
    default:
        return rounded(sin_series(r));
    }
}

cos_sin cos_and_sin(double x) {
    if (!std::isfinite(x)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    if (std::fabs(x) < tiny) {
        return {1.0, x};
    }
    int quadrant = 0;
    const dd r = reduce(in_range(x), quadrant);
    const double c = rounded(cos_series(r));
    const double s = rounded(sin_series(r));
    switch (quadrant) {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}

cos_sin cos_and_sin_of_degrees(double degrees) {
    const double quarters = degrees / 90;
    if (quarters == std::floor(quarters)) {
        static constexpr cos_sin axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const double turn = std::fmod(quarters, 4.0); // -3 .. 3
        return axes[static_cast<int>(turn < 0 ? turn + 4 : turn)];
    }
    return cos_and_sin(degrees * std::numbers::pi / 180);
}

cos_sin turn_cache::of(double angle) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    if (bits != last_bits_) {
        const auto [it, added] = known_.try_emplace(bits);
        if (added) {
            it->second = cos_and_sin(angle);
        }
        last_bits_ = bits;
        last_ = it->second;
    }
    return last_;
}

} // namespace numbers
