// What the printers of src/numbers share: decimal digits of unsigned
// integers, two at a time, and the exact rounding of a double to a number of
// decimals. Internal to src/numbers.
#pragma once

#include <cstdint>
#include <cstring>

namespace numbers {

// "00" "01" ... "99".
inline constexpr char digit_pairs[201] = "00010203040506070809"
                                         "10111213141516171819"
                                         "20212223242526272829"
                                         "30313233343536373839"
                                         "40414243444546474849"
                                         "50515253545556575859"
                                         "60616263646566676869"
                                         "70717273747576777879"
                                         "80818283848586878889"
                                         "90919293949596979899";

// Writes the digits of `v` so that they end just before `end`, padded with
// leading zeros to at least `at_least` digits (no more than 20 in all);
// returns where they start. In 32 bits where `v` fits them: a division by
// a constant is a multiplication on most machines, but on WebAssembly only
// in 32 bits.
template <typename Unsigned> char* put_digits_in(char* end, Unsigned v, int at_least) {
    char* p = end;
    while (v >= 100) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    while (end - p < at_least) {
        *--p = '0';
    }
    return p;
}

inline char* put_digits_before(char* end, std::uint64_t v, int at_least) {
    return v <= UINT32_MAX ? put_digits_in(end, static_cast<std::uint32_t>(v), at_least)
                           : put_digits_in(end, v, at_least);
}

// How many digits `v` has (1 for 0).
inline int digit_count(std::uint64_t v) {
    int n = 1;
    for (std::uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) {
        ++n;
    }
    return n;
}

// The digits of `v`, without leading zeros ("0" for 0), at `out`; returns the
// end of what it wrote.
inline char* put_unsigned(char* out, std::uint64_t v) {
    char* const end = out + digit_count(v);
    put_digits_before(end, v, 1);
    return end;
}

// q / 10^decimals (decimals 0 to 3) with its point: "12.345" for 12345 with
// three decimals, "0.005" for 5.
inline char* put_units(char* out, std::uint64_t q, int decimals) {
    // Constant divisors (multiplications), the decimals in pairs.
    switch (decimals) {
    case 1:
        out = put_unsigned(out, q / 10);
        out[0] = '.';
        out[1] = static_cast<char>('0' + q % 10);
        return out + 2;
    case 2:
        out = put_unsigned(out, q / 100);
        out[0] = '.';
        std::memcpy(out + 1, digit_pairs + 2 * (q % 100), 2);
        return out + 3;
    case 3: {
        const auto fraction = static_cast<unsigned>(
            q <= UINT32_MAX ? static_cast<std::uint32_t>(q) % 1000 : q % 1000);
        out = put_unsigned(out, q <= UINT32_MAX ? static_cast<std::uint32_t>(q) / 1000 : q / 1000);
        out[0] = '.';
        std::memcpy(out + 1, digit_pairs + 2 * (fraction / 10), 2);
        out[3] = static_cast<char>('0' + fraction % 10);
        return out + 4;
    }
    default:
        return put_unsigned(out, q);
    }
}

// The same without the zeros at the end of the decimals, and without the
// point when none is left: "12.3" for 12300, "12" for 12000.
inline char* put_units_trimmed(char* out, std::uint64_t q, int decimals) {
    if (decimals == 3) { // the common case: the digits' pairs, then the zeros cut off
        const auto fraction = static_cast<unsigned>(
            q <= UINT32_MAX ? static_cast<std::uint32_t>(q) % 1000 : q % 1000);
        out = put_unsigned(out, q <= UINT32_MAX ? static_cast<std::uint32_t>(q) / 1000 : q / 1000);
        if (fraction == 0) {
            return out;
        }
        out[0] = '.';
        std::memcpy(out + 1, digit_pairs + 2 * (fraction / 10), 2);
        out[3] = static_cast<char>('0' + fraction % 10);
        int n = 4;
        while (out[n - 1] == '0') {
            --n;
        }
        return out + n;
    }
    while (decimals > 0 && q % 10 == 0) {
        q /= 10;
        --decimals;
    }
    return put_units(out, q, decimals);
}

// The size of `v` in units of 10^-decimals (decimals 0 to 3), rounded
// exactly (a tie to the even one), for |v| below 2^52: `v` is m / 2^s with a
// 53-bit m, so that m * 10^decimals stays below 2^63 and the bits shifted out
// decide the rounding.
inline std::uint64_t rounded_units(double v, int decimals) {
    constexpr std::uint64_t pow10[] = {1, 10, 100, 1000};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074; // subnormal: v = m / 2^1074
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        shift = 1075 - biased; // 1 or more, as |v| < 2^52
    }
    if (shift >= 64) {
        return 0; // below one half
    }
    const std::uint64_t units = m * pow10[decimals]; // below 2^53 * 2^10
    std::uint64_t q = units >> shift;
    const std::uint64_t rest = units & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

} // namespace numbers
