#include "numbers/fixed.h"

#include <cstdint>
#include <cstring>

namespace numbers {

namespace {

constexpr std::uint64_t pow10[] = {1, 10, 100, 1000};

// The decimal digits of `v` (below 10^20), without leading zeros; "0" for 0.
char* put_unsigned(char* out, std::uint64_t v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

// The digits of the integer m * 2^e (m below 2^53, e up to 971), exactly:
// a number in base 10^9 doubled e times.
char* put_big_integer(char* out, std::uint64_t m, int e) {
    constexpr std::uint32_t base = 1000000000;
    std::uint32_t limbs[40] = {}; // 10^360 > 2^1024
    int count = 0;
    for (; m != 0; m /= base) {
        limbs[count++] = static_cast<std::uint32_t>(m % base);
    }
    while (e > 0) {
        const int step = e < 29 ? e : 29; // a limb times 2^29 stays below 2^64
        std::uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t t = (static_cast<std::uint64_t>(limbs[i]) << step) + carry;
            limbs[i] = static_cast<std::uint32_t>(t % base);
            carry = t / base;
        }
        for (; carry != 0; carry /= base) {
            limbs[count++] = static_cast<std::uint32_t>(carry % base);
        }
        e -= step;
    }
    out = put_unsigned(out, limbs[count - 1]);
    for (int i = count - 2; i >= 0; --i) {
        std::uint32_t v = limbs[i];
        for (int k = 8; k >= 0; --k) {
            out[k] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        out += 9;
    }
    return out;
}

} // namespace

// For |v| < 2^52 the rounding is done exactly in integers: v = m / 2^s with a
// 53-bit m, so v * 10^decimals = m * 10^decimals / 2^s, where the product
// stays below 2^63 and the remainder of the shift decides the rounding. Larger
// doubles are whole numbers: their digits are worked out exactly, followed by
// zeros.
char* put_fixed(char* out, double v, int decimals) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7ff) {
        const char* text = m != 0 ? "nan" : "inf";
        if (negative) {
            *out++ = '-';
        }
        std::memcpy(out, text, 3);
        return out + 3;
    }
    if (negative) {
        *out++ = '-';
    }
    if (biased >= 1023 + 52) {
        out = put_big_integer(out, m | std::uint64_t{1} << 52, biased - 1075);
        if (decimals > 0) {
            *out++ = '.';
            std::memset(out, '0', static_cast<std::size_t>(decimals));
            out += decimals;
        }
        return out;
    }
    int shift = 1074; // subnormal: v = m / 2^1074
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        shift = 1075 - biased; // 1 or more, as |v| < 2^52
    }
    const std::uint64_t scale = pow10[decimals];
    const std::uint64_t units = m * scale; // below 2^53 * 2^10
    std::uint64_t q = 0;                   // shift >= 64: below one half, rounds to 0
    if (shift < 64) {
        q = units >> shift;
        const std::uint64_t rest = units & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) {
            ++q;
        }
    }
    out = put_unsigned(out, q / scale);
    if (decimals > 0) {
        *out++ = '.';
        std::uint64_t fraction = q % scale;
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += decimals;
    }
    return out;
}

} // namespace numbers
