#include "numbers/decimal.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace numbers {

namespace {

// Significant digits kept: 800 decide the rounding of every decimal (the
// exact midpoints between doubles have at most 767); any nonzero digit past
// them only tells that the value lies above what the kept digits say.
constexpr int kept_digits = 800;

// The digits and exponent of a field: value = 0.d1 d2 ... dn * 10^point,
// d1 nonzero (unless there is none), plus `more` when a nonzero digit was
// dropped past the kept ones.
struct decimal {
    bool negative = false;
    char digits[kept_digits];
    int count = 0;
    long point = 0;
    bool more = false;
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool parse(std::string_view s, decimal& d) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        d.negative = true;
        ++i;
    }
    bool any_digit = false;
    bool seen_point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
            continue;
        }
        if (!is_digit(c)) {
            break;
        }
        any_digit = true;
        if (d.count == 0 && c == '0') {
            if (seen_point) {
                --d.point; // a leading zero after the point
            }
            continue;
        }
        if (!seen_point) {
            ++d.point;
        }
        if (d.count < kept_digits) {
            d.digits[d.count++] = c;
        } else if (c != '0') {
            d.more = true;
        }
    }
    if (!any_digit) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative_exponent = s[i] == '-';
            ++i;
        }
        if (i == s.size()) {
            return false;
        }
        long exponent = 0;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            if (exponent < 100000000) { // far past any double; no overflow
                exponent = exponent * 10 + (s[i] - '0');
            }
        }
        d.point += negative_exponent ? -exponent : exponent;
    }
    return i == s.size();
}

// ---- Unsigned big integers, little-endian 32-bit limbs ------------------------

using big = std::vector<std::uint32_t>;

void trim(big& a) {
    while (!a.empty() && a.back() == 0) {
        a.pop_back();
    }
}

void multiply_add(big& a, std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : a) {
        const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) {
        a.push_back(static_cast<std::uint32_t>(carry));
    }
}

void multiply_by_power_of_5(big& a, long n) {
    constexpr std::uint32_t five13 = 1220703125; // 5^13
    for (; n >= 13; n -= 13) {
        multiply_add(a, five13, 0);
    }
    std::uint32_t rest = 1;
    for (; n > 0; --n) {
        rest *= 5;
    }
    multiply_add(a, rest, 0);
}

long bit_length(const big& a) {
    if (a.empty()) {
        return 0;
    }
    long n = 32 * static_cast<long>(a.size() - 1);
    for (std::uint32_t top = a.back(); top != 0; top >>= 1) {
        ++n;
    }
    return n;
}

bool bit(const big& a, long k) {
    const auto limb = static_cast<std::size_t>(k / 32);
    return limb < a.size() && ((a[limb] >> (k % 32)) & 1) != 0;
}

// Bits [from, from + n) of `a` (n at most 64) as a number.
std::uint64_t bits(const big& a, long from, int n) {
    std::uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k) {
        v = v << 1 | (bit(a, from + k) ? 1 : 0);
    }
    return v;
}

bool any_bit_below(const big& a, long end) {
    for (long k = 0; k < end; ++k) {
        if (bit(a, k)) {
            return true;
        }
    }
    return false;
}

void shift_left_one(big& a, bool low) {
    std::uint32_t carry = low ? 1 : 0;
    for (std::uint32_t& limb : a) {
        const std::uint32_t next = limb >> 31;
        limb = limb << 1 | carry;
        carry = next;
    }
    if (carry != 0) {
        a.push_back(carry);
    }
}

bool less(const big& a, const big& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i];
        }
    }
    return false;
}

void subtract(big& a, const big& b) { // a >= b
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t t = static_cast<std::int64_t>(a[i]) - borrow -
                         (i < b.size() ? static_cast<std::int64_t>(b[i]) : 0);
        borrow = t < 0 ? 1 : 0;
        a[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    trim(a);
}

// ---- Rounding to a double -----------------------------------------------------

// Zero with the sign of the decimal value, which is what a value too small
// for the smallest subnormal rounds to.
double signed_zero(bool negative) {
    return negative ? -0.0 : 0.0;
}

// The double nearest to q * 2^e (q with its top bit 63 set; `sticky` when the
// true value lies a little above q * 2^e), a tie to the even one; zero when it
// rounds to zero. False when it rounds to infinity.
bool round_to_double(std::uint64_t q, long e, bool sticky, bool negative, double& out) {
    const long top = 63 + e;
    if (top > 1023) {
        return false;
    }
    const long unit = top - 52 < -1074 ? -1074 : top - 52; // exponent of the last place
    const long shift = unit - e;                           // 11 or more
    if (shift > 64) {
        out = signed_zero(negative); // below half the smallest subnormal
        return true;
    }
    std::uint64_t m = 0;
    bool half = false;
    bool below = sticky;
    if (shift == 64) {
        half = (q >> 63) != 0;
        below = below || (q << 1) != 0;
    } else {
        m = q >> shift;
        half = ((q >> (shift - 1)) & 1) != 0;
        below = below || (q & ((std::uint64_t{1} << (shift - 1)) - 1)) != 0;
    }
    if (half && (below || (m & 1) != 0)) {
        ++m;
    }
    if (m == 0) {
        out = signed_zero(negative);
        return true;
    }
    long exponent = unit;
    if (m == std::uint64_t{1} << 53) {
        m >>= 1;
        ++exponent;
    }
    std::uint64_t result = 0;
    if (m < std::uint64_t{1} << 52) {
        result = m; // subnormal: the unit is 2^-1074
    } else {
        const long biased = exponent + 1075;
        if (biased >= 0x7ff) {
            return false;
        }
        result = static_cast<std::uint64_t>(biased) << 52 | (m & ((std::uint64_t{1} << 52) - 1));
    }
    if (negative) {
        result |= std::uint64_t{1} << 63;
    }
    std::memcpy(&out, &result, sizeof out);
    return true;
}

// value = n * 10^e10 exactly, with n the kept digits as an integer.
bool exact_value(const decimal& d, double& out) {
    big n;
    for (int i = 0; i < d.count; ++i) {
        multiply_add(n, 10, static_cast<std::uint32_t>(d.digits[i] - '0'));
    }
    const long e10 = d.point - d.count;
    if (e10 >= 0) {
        // n * 5^e10 * 2^e10: its top 64 bits, the rest sticky.
        multiply_by_power_of_5(n, e10);
        const long length = bit_length(n);
        if (length <= 64) {
            return round_to_double(bits(n, 0, static_cast<int>(length)) << (64 - length),
                                   e10 - (64 - length), d.more, d.negative, out);
        }
        return round_to_double(bits(n, length - 64, 64), e10 + length - 64,
                               d.more || any_bit_below(n, length - 64), d.negative, out);
    }
    // n * 2^s / 5^k * 2^(-s-k), with s making the quotient 65 or 66 bits; a
    // negative s scales the divisor up instead.
    const long k = -e10;
    big den{1};
    multiply_by_power_of_5(den, k);
    long s = 65 + bit_length(den) - bit_length(n);
    for (long t = s; t < 0; ++t) {
        shift_left_one(den, false);
    }
    // Long division of n * 2^s by den, one quotient bit at a time, from the
    // first bit where the partial remainder can reach den.
    const long up = s > 0 ? s : 0; // the numerator's shift
    const long length = bit_length(n) + up;
    const long steps = length - bit_length(den) + 1; // quotient bits, 65 to 67
    big rest;
    for (long b = length - 1; b >= steps; --b) {
        shift_left_one(rest, b >= up && bit(n, b - up));
    }
    std::uint64_t q_high = 0; // the quotient: 3 high bits and 64 low bits
    std::uint64_t q_low = 0;
    for (long b = steps - 1; b >= 0; --b) {
        shift_left_one(rest, b >= up && bit(n, b - up));
        const bool one = !less(rest, den);
        if (one) {
            subtract(rest, den);
        }
        q_high = q_high << 1 | q_low >> 63;
        q_low = q_low << 1 | (one ? 1 : 0);
    }
    bool sticky = d.more || !rest.empty();
    // Normalise the quotient to 64 bits, the dropped ones sticky.
    int extra = 0;
    for (std::uint64_t h = q_high; h != 0; h >>= 1) {
        ++extra;
    }
    if (extra > 0) {
        sticky = sticky || (q_low & ((std::uint64_t{1} << extra) - 1)) != 0;
        q_low = q_low >> extra | q_high << (64 - extra);
    }
    return round_to_double(q_low, extra - s - k, sticky, d.negative, out);
}

} // namespace

reading read_decimal_field(std::string_view field, double& out) {
    short_decimal quick;
    const char* const end = field.data() + field.size();
    if (scan_short_decimal(field.data(), end, quick) == end && quick.ok) {
        out = quick.value;
        return reading::ok;
    }
    decimal d;
    if (!parse(field, d)) {
        return reading::malformed;
    }
    if (d.count == 0) {
        out = signed_zero(d.negative);
        return reading::ok;
    }
    if (d.point > 310) {
        return reading::out_of_range; // at least 10^310: beyond the largest double
    }
    if (d.point < -324) {
        out = signed_zero(d.negative); // below 10^-325: rounds to zero
        return reading::ok;
    }
    return exact_value(d, out) ? reading::ok : reading::out_of_range;
}

bool read_decimal(std::string_view field, double& out) {
    return read_decimal_field(field, out) == reading::ok;
}

std::size_t read_decimal_start(std::string_view text, double& out) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        return i - from;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    out = 0.0;
    if (mantissa == 0) {
        return 0;
    }
    const std::size_t before_exponent = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            i = before_exponent;
        }
    }
    const std::string_view number = text.substr(0, i);
    if (read_decimal_field(number, out) == reading::out_of_range) {
        out = number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    }
    return i;
}

reading read_unsigned(std::string_view field, std::uint64_t high, std::uint64_t& out) {
    if (field.empty()) {
        return reading::malformed;
    }
    std::uint64_t v = 0;
    bool beyond = false; // beyond 2^64 - 1 (the rest of the digits are still checked)
    for (const char c : field) {
        if (!is_digit(c)) {
            return reading::malformed;
        }
        const auto d = static_cast<std::uint64_t>(c - '0');
        beyond = beyond || v > (UINT64_MAX - d) / 10;
        v = v * 10 + d;
    }
    if (beyond || v > high) {
        return reading::out_of_range;
    }
    out = v;
    return reading::ok;
}

reading read_whole(std::string_view field, std::int64_t low, std::int64_t high, std::int64_t& out) {
    const bool negative = !field.empty() && field.front() == '-';
    std::uint64_t size = 0;
    const reading r = read_unsigned(field.substr(negative ? 1 : 0), UINT64_MAX, size);
    if (r != reading::ok) {
        return r;
    }
    // The value, as long as it lies within the range of int64 at all.
    constexpr std::uint64_t int64_size = std::uint64_t{1} << 63;
    if (size > (negative ? int64_size : int64_size - 1)) {
        return reading::out_of_range;
    }
    const std::int64_t v =
        negative ? static_cast<std::int64_t>(0 - size) : static_cast<std::int64_t>(size);
    if (v < low || v > high) {
        return reading::out_of_range;
    }
    out = v;
    return reading::ok;
}

std::int32_t wrapped_int(std::string_view digits) {
    std::uint32_t v = 0;
    for (const char c : digits) {
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(v);
}

} // namespace numbers
