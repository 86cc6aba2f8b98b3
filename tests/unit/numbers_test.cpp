// The numbers library against the C library and the C++ library of the
// native build: every digit printf's "%1.<d>f" prints and every value strtod
// and from_chars read, over millions of numbers of every size, the ties, the
// exact midpoints between doubles and the edges of the range.
#include "numbers/decimal.h"
#include "numbers/fixed.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// How many numbers each sweep tries: all of them in an optimised build, a
// tenth under the sanitizers (which check the memory accesses, not the
// digits, and run the sweeps some twenty times slower).
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

constexpr int sweep(int count) {
    return sanitized() ? count / 10 : count;
}

std::string fixed(double v, int decimals) {
    char buf[numbers::fixed_room];
    return std::string(buf, numbers::put_fixed(buf, v, decimals));
}

std::string printf_fixed(double v, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%1.*f", decimals, v);
    return buf;
}

double from_bits(std::uint64_t b) {
    return std::bit_cast<double>(b);
}

// ---- Printing ----------------------------------------------------------------

void expect_printed_like_printf(double v) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
        const std::string got = fixed(v, decimals);
        ASSERT_EQ(got, printf_fixed(v, decimals)) << std::hexfloat << v << " " << decimals;
        if (std::isfinite(v)) {
            char buf[400];
            const auto r =
                std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
            ASSERT_EQ(got, std::string(buf, r.ptr)) << std::hexfloat << v;
        }
    }
}

TEST(Fixed, EdgesOfTheRangeAndNoNumbers) {
    const double edges[] = {0.0,
                            -0.0,
                            0.0005,
                            -0.0005,
                            0.0015,
                            0.0025,
                            0.4999999999999999,
                            0.5,
                            1.5,
                            2.5,
                            -2.5,
                            0.125,
                            0.0625,
                            1e-300,
                            -1e-300,
                            from_bits(1),                       // smallest subnormal
                            from_bits(0x000fffffffffffff),      // largest subnormal
                            std::numeric_limits<double>::min(), // smallest normal
                            4503599627370495.5,                 // 2^52 - 0.5
                            4503599627370496.0,                 // 2^52
                            9007199254740993.0,                 // 2^53 + 1 (rounds)
                            1e22,
                            1e23,
                            -1.7976931348623157e308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (double v : edges) {
        expect_printed_like_printf(v);
    }
}

TEST(Fixed, MillionsOfDoublesLikePrintf) {
    std::mt19937_64 random(20240519);
    // Every bit pattern: every exponent, subnormals, NaNs and infinities.
    for (int i = 0; i < sweep(300000); ++i) {
        expect_printed_like_printf(from_bits(random()));
    }
    // Numbers of the size of scene coordinates and angles.
    std::uniform_real_distribution<double> scene(-1e7, 1e7);
    for (int i = 0; i < sweep(300000); ++i) {
        expect_printed_like_printf(scene(random));
    }
    // Exact ties at every place: integers over powers of two.
    std::uniform_int_distribution<std::int64_t> whole(-(std::int64_t{1} << 40),
                                                      std::int64_t{1} << 40);
    for (int i = 0; i < sweep(300000); ++i) {
        expect_printed_like_printf(std::ldexp(static_cast<double>(whole(random)), -(i % 16)));
    }
    // Sums of two floats, as the scene writer prints them.
    std::uniform_real_distribution<float> coordinate(-2000.0f, 2000.0f);
    for (int i = 0; i < sweep(300000); ++i) {
        expect_printed_like_printf(static_cast<double>(coordinate(random)) +
                                   static_cast<double>(coordinate(random)));
    }
}

// ---- Reading -------------------------------------------------------------------

// What the C library's strtod makes of the whole field `text`, where the
// field has the notation of from_chars (the native C++ library; whatever its
// value, in range or not): accepted or not, and the value. A value too small
// for a double is strtod's zero or subnormal; one too large, refused.
struct reference {
    bool accepted = false;
    double value = 0;
};

reference strtod_of(const std::string& text) {
    reference r;
    double ignored = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), ignored,
                                     std::chars_format::fixed | std::chars_format::scientific);
    const bool notation = res.ptr == text.data() + text.size() &&
                          (res.ec == std::errc() || res.ec == std::errc::result_out_of_range);
    if (notation) {
        r.value = std::strtod(text.c_str(), nullptr);
        r.accepted = std::isfinite(r.value);
    }
    return r;
}

void expect_read_like_the_libraries(const std::string& text) {
    const reference expected = strtod_of(text);
    double got = 12345;
    const bool accepted = numbers::read_decimal(text, got);
    ASSERT_EQ(accepted, expected.accepted) << text;
    if (!accepted) {
        ASSERT_EQ(got, 12345) << "unchanged: " << text;
        return;
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected.value))
        << text;
}

std::string printed(const char* format, double v) {
    char buf[2000];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

TEST(Decimal, Notation) {
    struct notation_case {
        const char* text;
        bool accepted;
    };
    const notation_case cases[] = {
        {"0", true},     {"-0", true},     {"12", true},    {"1.", true},
        {".5", true},    {"-.5", true},    {"1.5e3", true}, {"1E3", true},
        {"1e+3", true},  {"1e-3", true},   {"007", true},   {"0e999999999999", true},
        {"", false},     {"-", false},     {".", false},    {"-.", false},
        {"+1", false},   {"1e", false},    {"1e+", false},  {"e5", false},
        {"1..2", false}, {"1.2.3", false}, {"--1", false},  {" 1", false},
        {"1 ", false},   {"0x10", false},  {"inf", false},  {"nan", false},
        {"1,5", false},  {"1e5.5", false}};
    for (const notation_case& c : cases) {
        double v = 0;
        EXPECT_EQ(numbers::read_decimal(c.text, v), c.accepted) << c.text;
        expect_read_like_the_libraries(c.text);
    }
    // Every short string of these characters.
    const std::string alphabet = "0159.-+eE";
    std::mt19937 random(7);
    for (int i = 0; i < sweep(200000); ++i) {
        std::string s(random() % 8, ' ');
        for (char& c : s) {
            c = alphabet[random() % alphabet.size()];
        }
        expect_read_like_the_libraries(s);
    }
}

TEST(Decimal, TooSmallForADoubleIsZeroTooLargeIsRefused) {
    // Half the smallest subnormal, 2^-1075, is 2.4703282292062327208...e-324:
    // below it the nearest double is zero, above it 2^-1074.
    const double smallest = std::ldexp(1.0, -1074);
    struct range_case {
        const char* text;
        bool accepted;
        double value;
    };
    const range_case cases[] = {
        {"1e-400", true, 0.0},
        {"-1e-400", true, -0.0},
        {"2.4e-324", true, 0.0},
        {"2.5e-324", true, smallest},
        {"-2.5e-324", true, -smallest},
        {"0.0000000000000000000000000000000000000001e-300", true, 0.0},
        {"1e309", false, 0},
        {"-1e400", false, 0},
    };
    for (const range_case& c : cases) {
        double v = 12345;
        EXPECT_EQ(numbers::read_decimal(c.text, v), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(c.value))
                << c.text;
        }
    }
}

TEST(Decimal, EdgesOfTheRange) {
    for (const char* text : {"1e-400",
                             "-1e-400",
                             "2e-324",
                             "2.4703282292062327e-324",
                             "2.4703282292062328e-324",
                             "3e-324",
                             "4.9e-324",
                             "4.9406564584124654e-324",
                             "1e-310",
                             "2.2250738585072011e-308",
                             "2.2250738585072014e-308",
                             "1.7976931348623157e308",
                             "1.7976931348623158e308",
                             "1.7976931348623159e308",
                             "1.8e308",
                             "1e309",
                             "1e400",
                             "9007199254740993",
                             "9007199254740993.0000000000000000000000000001",
                             "123456789012345678901234567890",
                             "0.000000000000000000000000000000000000000000001e45"}) {
        expect_read_like_the_libraries(text);
    }
}

TEST(Decimal, MillionsOfNumbersLikeStrtod) {
    std::mt19937_64 random(20240520);
    for (int i = 0; i < sweep(200000); ++i) {
        const double v = from_bits(random());
        if (!std::isfinite(v)) {
            continue;
        }
        // Shortest round trip, more digits than needed, and scene-file style.
        expect_read_like_the_libraries(printed("%.17g", v));
        expect_read_like_the_libraries(printed("%.25e", v));
        if (std::fabs(v) < 1e15) {
            expect_read_like_the_libraries(printed("%.3f", v));
        }
    }
    // Random digit strings with a random point and exponent.
    for (int i = 0; i < sweep(300000); ++i) {
        std::string s = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 40);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point) {
                s += '.';
            }
            s += static_cast<char>('0' + random() % 10);
        }
        s += 'e';
        s += std::to_string(static_cast<int>(random() % 701) - 350);
        expect_read_like_the_libraries(s);
    }
}

TEST(Decimal, ExactMidpointsBetweenDoubles) {
    // The exact decimal value half-way between two neighbouring doubles (long
    // double holds it exactly), read as written (a tie: the even neighbour),
    // cut short (below the tie) and followed far past 800 digits by a 1
    // (above the tie).
    std::mt19937_64 random(20240521);
    for (int i = 0; i < sweep(3000); ++i) {
        double v = from_bits(random() & 0x7fefffffffffffff);
        if (i % 3 == 0) {
            v = from_bits(random() % 0x0010000000000000); // subnormal
        }
        const long double mid = (static_cast<long double>(v) +
                                 std::nextafter(v, std::numeric_limits<double>::infinity())) /
                                2;
        char buf[1200];
        std::snprintf(buf, sizeof buf, "%.800Le", mid);
        std::string text = buf;
        expect_read_like_the_libraries(text);
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const std::string exponent = text.substr(e);
        while (mantissa.back() == '0') {
            mantissa.pop_back();
        }
        expect_read_like_the_libraries(mantissa.substr(0, mantissa.size() - 1) + exponent);
        expect_read_like_the_libraries(mantissa + std::string(900, '0') + "1" + exponent);
    }
}

} // namespace
