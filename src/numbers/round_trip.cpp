#include "numbers/round_trip.h"

#include "numbers/digits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace numbers {

namespace {

// ---- Grisu2 -------------------------------------------------------------------
//
// Florian Loitsch's Grisu2 ("Printing floating-point numbers quickly and
// accurately with integers", 2010), with the table of cached powers, the digit
// generation and the notation of RapidJSON's implementation by Milo Yip (MIT
// licence), so that the digits are those its Writer::Double gives.

// A floating-point number f * 2^e with a 64-bit significand.
struct diy_fp {
    std::uint64_t f = 0;
    int e = 0;
};

constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t significand_mask = hidden_bit - 1;
constexpr int exponent_bias = 0x3ff + 52;

diy_fp of_double(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t significand = bits & significand_mask;
    if (biased != 0) {
        return {significand + hidden_bit, biased - exponent_bias};
    }
    return {significand, 1 - exponent_bias};
}

// The upper 64 bits of the 128-bit product, rounded at bit 63, from 32-bit
// halves (the same on every build).
diy_fp multiply(diy_fp x, diy_fp y) {
    constexpr std::uint64_t low32 = 0xffffffff;
    const std::uint64_t a = x.f >> 32, b = x.f & low32, c = y.f >> 32, d = y.f & low32;
    const std::uint64_t ac = a * c, bc = b * c, ad = a * d, bd = b * d;
    std::uint64_t mid = (bd >> 32) + (ad & low32) + (bc & low32);
    mid += std::uint64_t{1} << 31;
    return {ac + (ad >> 32) + (bc >> 32) + (mid >> 32), x.e + y.e + 64};
}

diy_fp normalized(diy_fp x) {
    while ((x.f & (std::uint64_t{1} << 63)) == 0) {
        x.f <<= 1;
        --x.e;
    }
    return x;
}

// The boundaries m- and m+ of the doubles' interval around `v`, normalised
// to the exponent of m+.
void boundaries(diy_fp v, diy_fp& minus, diy_fp& plus) {
    plus = {(v.f << 1) + 1, v.e - 1};
    while ((plus.f & (hidden_bit << 1)) == 0) {
        plus.f <<= 1;
        --plus.e;
    }
    plus.f <<= 64 - 52 - 2;
    plus.e -= 64 - 52 - 2;
    minus = v.f == hidden_bit ? diy_fp{(v.f << 2) - 1, v.e - 2} : diy_fp{(v.f << 1) - 1, v.e - 1};
    minus.f <<= minus.e - plus.e;
    minus.e = plus.e;
}

// 10^k for k = -348, -340, ..., 340, normalised and rounded.
constexpr std::uint64_t cached_f[] = {
    0xfa8fd5a0081c0288, 0xbaaee17fa23ebf76, 0x8b16fb203055ac76, 0xcf42894a5dce35ea,
    0x9a6bb0aa55653b2d, 0xe61acf033d1a45df, 0xab70fe17c79ac6ca, 0xff77b1fcbebcdc4f,
    0xbe5691ef416bd60c, 0x8dd01fad907ffc3c, 0xd3515c2831559a83, 0x9d71ac8fada6c9b5,
    0xea9c227723ee8bcb, 0xaecc49914078536d, 0x823c12795db6ce57, 0xc21094364dfb5637,
    0x9096ea6f3848984f, 0xd77485cb25823ac7, 0xa086cfcd97bf97f4, 0xef340a98172aace5,
    0xb23867fb2a35b28e, 0x84c8d4dfd2c63f3b, 0xc5dd44271ad3cdba, 0x936b9fcebb25c996,
    0xdbac6c247d62a584, 0xa3ab66580d5fdaf6, 0xf3e2f893dec3f126, 0xb5b5ada8aaff80b8,
    0x87625f056c7c4a8b, 0xc9bcff6034c13053, 0x964e858c91ba2655, 0xdff9772470297ebd,
    0xa6dfbd9fb8e5b88f, 0xf8a95fcf88747d94, 0xb94470938fa89bcf, 0x8a08f0f8bf0f156b,
    0xcdb02555653131b6, 0x993fe2c6d07b7fac, 0xe45c10c42a2b3b06, 0xaa242499697392d3,
    0xfd87b5f28300ca0e, 0xbce5086492111aeb, 0x8cbccc096f5088cc, 0xd1b71758e219652c,
    0x9c40000000000000, 0xe8d4a51000000000, 0xad78ebc5ac620000, 0x813f3978f8940984,
    0xc097ce7bc90715b3, 0x8f7e32ce7bea5c70, 0xd5d238a4abe98068, 0x9f4f2726179a2245,
    0xed63a231d4c4fb27, 0xb0de65388cc8ada8, 0x83c7088e1aab65db, 0xc45d1df942711d9a,
    0x924d692ca61be758, 0xda01ee641a708dea, 0xa26da3999aef774a, 0xf209787bb47d6b85,
    0xb454e4a179dd1877, 0x865b86925b9bc5c2, 0xc83553c5c8965d3d, 0x952ab45cfa97a0b3,
    0xde469fbd99a05fe3, 0xa59bc234db398c25, 0xf6c69a72a3989f5c, 0xb7dcbf5354e9bece,
    0x88fcf317f22241e2, 0xcc20ce9bd35c78a5, 0x98165af37b2153df, 0xe2a0b5dc971f303a,
    0xa8d9d1535ce3b396, 0xfb9b7cd9a4a7443c, 0xbb764c4ca7a44410, 0x8bab8eefb6409c1a,
    0xd01fef10a657842c, 0x9b10a4e5e9913129, 0xe7109bfba19c0c9d, 0xac2820d9623bf429,
    0x80444b5e7aa7cf85, 0xbf21e44003acdd2d, 0x8e679c2f5e44ff8f, 0xd433179d9c8cb841,
    0x9e19db92b4e31ba9, 0xeb96bf6ebadf77d9, 0xaf87023b9bf0ee6b};
constexpr std::int16_t cached_e[] = {
    -1220, -1193, -1166, -1140, -1113, -1087, -1060, -1034, -1007, -980, -954, -927, -901,
    -874,  -847,  -821,  -794,  -768,  -741,  -715,  -688,  -661,  -635, -608, -582, -555,
    -529,  -502,  -475,  -449,  -422,  -396,  -369,  -343,  -316,  -289, -263, -236, -210,
    -183,  -157,  -130,  -103,  -77,   -50,   -24,   3,     30,    56,   83,   109,  136,
    162,   189,   216,   242,   269,   295,   322,   348,   375,   402,  428,  455,  481,
    508,   534,   561,   588,   614,   641,   667,   694,   720,   747,  774,  800,  827,
    853,   880,   907,   933,   960,   986,   1013,  1039,  1066};

// The cached power c with which the product of a number of exponent `e`
// lands in the range that digit generation wants; 10^-k = c.
diy_fp cached_power(int e, int& k) {
    const double dk = (-61 - e) * 0.30102999566398114 + 347; // positive
    int ceiling = static_cast<int>(dk);
    if (dk - ceiling > 0.0) {
        ++ceiling;
    }
    const auto index = static_cast<unsigned>((ceiling >> 3) + 1);
    k = -(-348 + static_cast<int>(index << 3));
    return {cached_f[index], cached_e[index]};
}

constexpr std::uint32_t pow10_32[] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

int decimal_digits(std::uint32_t n) {
    int count = 1;
    while (count < 9 && n >= pow10_32[count]) {
        ++count;
    }
    return count;
}

// Moves the last digit down towards w while that stays within the interval
// and comes closer to w.
void round_weed(char* digits, int length, std::uint64_t delta, std::uint64_t rest,
                std::uint64_t ten_kappa, std::uint64_t wp_w) {
    while (rest < wp_w && delta - rest >= ten_kappa &&
           (rest + ten_kappa < wp_w || wp_w - rest > rest + ten_kappa - wp_w)) {
        --digits[length - 1];
        rest += ten_kappa;
    }
}

// The digits of w (within the interval [mp - delta, mp]) into `digits`, their
// number into `length`, the decimal exponent added to `k`.
void generate_digits(diy_fp w, diy_fp mp, std::uint64_t delta, char* digits, int& length, int& k) {
    const int shift = -mp.e;
    const std::uint64_t one = std::uint64_t{1} << shift;
    const std::uint64_t wp_w = mp.f - w.f;
    auto p1 = static_cast<std::uint32_t>(mp.f >> shift);
    std::uint64_t p2 = mp.f & (one - 1);
    int kappa = decimal_digits(p1);
    length = 0;
    while (kappa > 0) {
        const std::uint32_t d = p1 / pow10_32[kappa - 1];
        p1 %= pow10_32[kappa - 1];
        if (d != 0 || length != 0) {
            digits[length++] = static_cast<char>('0' + d);
        }
        --kappa;
        const std::uint64_t rest = (static_cast<std::uint64_t>(p1) << shift) + p2;
        if (rest <= delta) {
            k += kappa;
            round_weed(digits, length, delta, rest,
                       static_cast<std::uint64_t>(pow10_32[kappa]) << shift, wp_w);
            return;
        }
    }
    for (;;) {
        p2 *= 10;
        delta *= 10;
        const auto d = static_cast<char>(p2 >> shift);
        if (d != 0 || length != 0) {
            digits[length++] = static_cast<char>('0' + d);
        }
        p2 &= one - 1;
        --kappa;
        if (p2 < delta) {
            k += kappa;
            const int index = -kappa;
            round_weed(digits, length, delta, p2, one, wp_w * (index < 9 ? pow10_32[index] : 0));
            return;
        }
    }
}

// The digits of the positive double `v` and its decimal exponent:
// v = digits * 10^k.
void grisu2(double v, char* digits, int& length, int& k) {
    const diy_fp w = of_double(v);
    diy_fp minus, plus;
    boundaries(w, minus, plus);
    const diy_fp c = cached_power(plus.e, k);
    const diy_fp scaled = multiply(normalized(w), c);
    diy_fp high = multiply(plus, c);
    diy_fp low = multiply(minus, c);
    ++low.f;
    --high.f;
    generate_digits(scaled, high, high.f - low.f, digits, length, k);
}

char* put_exponent(char* out, int k) {
    if (k < 0) {
        *out++ = '-';
        k = -k;
    }
    return put_unsigned(out, static_cast<std::uint64_t>(k));
}

// The digits in RapidJSON's notation: plain up to 21 places before the
// point, "0.000ddd" down to 10^-6, an exponent otherwise.
char* put_notation(char* out, const char* digits, int length, int k) {
    const int kk = length + k; // 10^(kk-1) <= v < 10^kk
    if (k >= 0 && kk <= 21) {
        std::memcpy(out, digits, static_cast<std::size_t>(length));
        std::memset(out + length, '0', static_cast<std::size_t>(kk - length));
        std::memcpy(out + kk, ".0", 2);
        return out + kk + 2;
    }
    if (kk > 0 && kk <= 21) {
        std::memcpy(out, digits, static_cast<std::size_t>(kk));
        out[kk] = '.';
        std::memcpy(out + kk + 1, digits + kk, static_cast<std::size_t>(length - kk));
        return out + length + 1;
    }
    if (kk > -6 && kk <= 0) {
        const int offset = 2 - kk;
        std::memcpy(out, "0.", 2);
        std::memset(out + 2, '0', static_cast<std::size_t>(offset - 2));
        std::memcpy(out + offset, digits, static_cast<std::size_t>(length));
        return out + offset + length;
    }
    *out++ = digits[0];
    if (length > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<std::size_t>(length - 1));
        out += length - 1;
    }
    *out++ = 'e';
    return put_exponent(out, kk - 1);
}

} // namespace

char* put_grisu2(char* out, double v) {
    if (v < 0) {
        *out++ = '-';
    }
    char digits[20];
    int length = 0;
    int k = 0;
    grisu2(std::fabs(v), digits, length, k);
    return put_notation(out, digits, length, k);
}

} // namespace numbers
