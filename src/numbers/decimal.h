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
// from_chars) read the very same values. The common short form
// (`scan_short_decimal`, below) is read directly; every other exactly, in
// big-integer arithmetic, in time linear in the length of the field.
//
// Whole numbers: `read_unsigned` and `read_whole` read a field of decimal
// digits (with an optional minus sign in front, for the second) within a
// range; `wrapped_int` the value of a run of digits in 32-bit arithmetic
// that wraps around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace numbers {

// What a field is as a number.
enum class reading {
    ok,
    malformed,    // not of the notation at all
    out_of_range, // of the notation, but beyond what the result holds
};

// `ok`, with the value in `out`, when all of `field` is such a number within
// the range of doubles; `out_of_range` for one that rounds to infinity
// ("1e309"); `malformed` otherwise. `out` is unchanged but for `ok`.
reading read_decimal_field(std::string_view field, double& out);

// Whether `read_decimal_field` reads `field` as `ok`.
bool read_decimal(std::string_view field, double& out);

// The longest start of `text` that is such a number, read as strtod reads it
// (without its blanks, hexadecimal, "inf" and "nan"): its length, with its
// value in `out` (infinity of its sign beyond the range of doubles); 0, and
// `out` +0.0, when `text` does not start with one.
std::size_t read_decimal_start(std::string_view text, double& out);

// The common short form of a number, "[-]digits[.d[d[d]]]": at most 15
// digits, at least one before the point and one to three after it.
struct short_decimal {
    bool ok = false;    // the form holds; then:
    double value = 0;   // the double nearest to the decimal value
    bool whole = false; // no point and at most nine digits (within int)
};

// Reads the short form at `p`, up to `end` or the first byte that is neither
// a digit nor the point (nor a leading minus); returns where it stopped.
// Inline, for readers of many numbers (the object lines of a scene).
inline const char* scan_short_decimal(const char* p, const char* end, short_decimal& out) {
    const auto digit_at = [](const char* at) {
        return static_cast<unsigned>(static_cast<unsigned char>(*at) - unsigned{'0'});
    };
    if (end - p >= 2 && digit_at(p) <= 9 && digit_at(p + 1) > 9 && p[1] != '.') {
        // A single digit ("0 0" between the coordinates and the angle).
        out.ok = true;
        out.whole = true;
        out.value = static_cast<double>(digit_at(p));
        return p + 1;
    }
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    // A run of more than 15 digits wraps `digits` around (unsigned), and
    // fails below.
    std::uint64_t digits = 0;
    const auto run = [&p, end, &digits] {
        const char* const first = p;
        for (; p != end; ++p) {
            const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (d > 9) {
                break;
            }
            digits = digits * 10 + d;
        }
        return p - first;
    };
    const std::ptrdiff_t whole_digits = run();
    if (p == end || *p != '.') {
        out.ok = whole_digits > 0 && whole_digits <= 15;
        out.whole = whole_digits <= 9;
        const auto v = static_cast<double>(digits);
        out.value = negative ? -v : v;
        return p;
    }
    ++p;
    std::ptrdiff_t decimals = 0;
    if (end - p >= 4 && digit_at(p) <= 9 && digit_at(p + 1) <= 9 && digit_at(p + 2) <= 9 &&
        digit_at(p + 3) > 9) {
        // Three decimals, as every coordinate and angle of a converted scene.
        digits = digits * 1000 + digit_at(p) * 100 + digit_at(p + 1) * 10 + digit_at(p + 2);
        p += 3;
        decimals = 3;
    } else {
        decimals = run();
    }
    // Anything unusual ("5.", ".5", long numbers) is left to read_decimal.
    // The integer of all the digits and the power of ten below it are both
    // exact doubles, so one division gives the double nearest to the decimal
    // value.
    out.ok = whole_digits > 0 && decimals > 0 && decimals <= 3 && whole_digits + decimals <= 15;
    out.whole = false;
    if (out.ok) {
        constexpr double powers[4] = {1, 10, 100, 1000};
        const double v = static_cast<double>(digits) / powers[decimals];
        out.value = negative ? -v : v;
    }
    return p;
}

// A whole number without a sign, all of `field`: digits, any number of them.
// `ok` with the value in `out` when it is at most `high`; `out_of_range` when
// it is larger; `malformed` otherwise.
reading read_unsigned(std::string_view field, std::uint64_t high, std::uint64_t& out);

// A whole number, all of `field`: [-] digits, any number of them. `ok` with
// the value in `out` when it lies within [low, high]; `out_of_range` when it
// lies outside; `malformed` otherwise.
reading read_whole(std::string_view field, std::int64_t low, std::int64_t high, std::int64_t& out);

// The value of the digits '0' to '9' of `digits` (no sign, nothing else)
// accumulated in 32-bit arithmetic that wraps around, as a signed number:
// "4294967297" is 1, "2147483648" is -2147483648.
std::int32_t wrapped_int(std::string_view digits);

} // namespace numbers
