#include "numbers/scientific.h"

#include "numbers/digits.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace numbers {

namespace {

// The decimal digits of the exact value of the finite, nonzero |v|, without
// leading zeros, and the power of ten of the last one: |v| = digits * 10^exponent.
// v = m * 2^e: for e >= 0 the integer m * 2^e, otherwise m * 5^-e * 10^e, in
// base 10^9.
std::string exact_digits(double v, int& exponent) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    constexpr std::uint32_t base = 1000000000;
    std::vector<std::uint32_t> limbs; // little-endian
    for (; m != 0; m /= base) {
        limbs.push_back(static_cast<std::uint32_t>(m % base));
    }
    const auto multiply = [&limbs](std::uint64_t factor) { // factor below 2^31
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t t = limb * factor + carry;
            limb = static_cast<std::uint32_t>(t % base);
            carry = t / base;
        }
        for (; carry != 0; carry /= base) {
            limbs.push_back(static_cast<std::uint32_t>(carry % base));
        }
    };
    exponent = e < 0 ? e : 0;
    for (int n = e < 0 ? -e : e; n > 0;) {
        const int step = n < 13 ? n : 13; // 5^13 and 2^13 stay below 2^31
        std::uint64_t factor = 1;
        for (int i = 0; i < step; ++i) {
            factor *= e < 0 ? 5 : 2;
        }
        multiply(factor);
        n -= step;
    }
    std::string digits(9 * limbs.size(), '0');
    char* const end = digits.data() + digits.size();
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        put_digits_before(end - 9 * i, limbs[i], 9);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    return digits;
}

// `digits` cut to `wanted` digits, rounded to the nearest, a tie (a 5 and
// nothing but zeros behind it) to the even one; `power`, the power of ten of
// the first digit, grows by one where 9.99... rounds up to 10.0...
void round_to(std::string& digits, std::size_t wanted, int& power) {
    if (digits.size() <= wanted) {
        return;
    }
    const char next = digits[wanted];
    const bool more = digits.find_first_not_of('0', wanted + 1) != std::string::npos;
    digits.resize(wanted);
    if (next < '5' || (next == '5' && !more && (digits.back() - '0') % 2 == 0)) {
        return;
    }
    std::size_t i = wanted;
    while (i > 0 && digits[i - 1] == '9') {
        digits[--i] = '0';
    }
    if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++power;
    } else {
        ++digits[i - 1];
    }
}

} // namespace

char* put_scientific(char* out, double v, int decimals) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits >> 63) != 0) {
        *out++ = '-';
    }
    if (((bits >> 52) & 0x7ff) == 0x7ff) {
        std::memcpy(out, (bits & ((std::uint64_t{1} << 52) - 1)) != 0 ? "nan" : "inf", 3);
        return out + 3;
    }
    const auto wanted = static_cast<std::size_t>(decimals) + 1; // significant digits
    std::string digits(wanted, '0');
    int power = 0; // of the first digit
    if ((bits << 1) != 0) {
        int exponent = 0;
        std::string exact = exact_digits(v, exponent);
        power = static_cast<int>(exact.size()) - 1 + exponent;
        round_to(exact, wanted, power);
        digits.replace(0, exact.size(), exact);
    }
    *out++ = digits[0];
    if (decimals > 0) {
        *out++ = '.';
        std::memcpy(out, digits.data() + 1, static_cast<std::size_t>(decimals));
        out += decimals;
    }
    *out++ = 'e';
    *out++ = power < 0 ? '-' : '+';
    const auto size = static_cast<std::uint64_t>(power < 0 ? -power : power);
    if (size < 10) {
        *out++ = '0';
    }
    return put_unsigned(out, size);
}

} // namespace numbers
