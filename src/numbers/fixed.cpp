#include "numbers/fixed.h"

#include "numbers/digits.h"

#include <cstdint>
#include <cstring>

namespace numbers {

namespace {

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
        char* const end = out + 9;
        put_digits_before(end, limbs[i], 9);
        out = end;
    }
    return out;
}

} // namespace

// Larger doubles are whole numbers: their digits are worked out exactly,
// followed by zeros.
char* put_fixed_rare(char* out, double v, int decimals, trailing_zeros zeros) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (negative) {
        *out++ = '-';
    }
    if (biased == 0x7ff) {
        std::memcpy(out, m != 0 ? "nan" : "inf", 3);
        return out + 3;
    }
    out = put_big_integer(out, m | std::uint64_t{1} << 52, biased - 1075);
    if (decimals > 0 && zeros == trailing_zeros::keep) {
        *out++ = '.';
        std::memset(out, '0', static_cast<std::size_t>(decimals));
        out += decimals;
    }
    return out;
}

} // namespace numbers
