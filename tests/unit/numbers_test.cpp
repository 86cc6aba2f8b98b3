// The numbers library against the C library and the C++ library of the
// native build: every digit printf's "%1.<d>f" prints and every value strtod
// and from_chars read, over millions of numbers of every size, the ties, the
// exact midpoints between doubles and the edges of the range; the short
// printer against RapidJSON's Writer::Double; sine and cosine together as
// apart.
#include "numbers/decimal.h"
#include "numbers/fixed.h"
#include "numbers/number_memo.h"
#include "numbers/round_trip.h"
#include "numbers/scientific.h"
#include "numbers/trig.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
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

std::string trimmed(double v, int decimals) {
    char buf[numbers::fixed_room];
    return std::string(buf, numbers::put_fixed(buf, v, decimals, numbers::trailing_zeros::drop));
}

// printf's digits without the zeros at the end of the decimals, without a
// point with nothing behind it, and "0" for "-0".
std::string printf_trimmed(double v, int decimals) {
    std::string s = printf_fixed(v, decimals);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s == "-0" ? "0" : s;
}

void expect_printed_like_printf(double v) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
        const std::string got = fixed(v, decimals);
        ASSERT_EQ(got, printf_fixed(v, decimals)) << std::hexfloat << v << " " << decimals;
        ASSERT_EQ(trimmed(v, decimals), printf_trimmed(v, decimals))
            << std::hexfloat << v << " " << decimals;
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

TEST(Fixed, TrailingZerosDropped) {
    struct trimmed_case {
        double v;
        const char* text;
    };
    const trimmed_case cases[] = {
        {2.5, "2.5"},
        {3.0004, "3"}, // rounds to 3.000
        {-0.0004, "0"},
        {-0.0, "0"}, // rounds to zero: no sign
        {-0.0005, "-0.001"},
        {0.0625, "0.062"}, // 0.0625 is exact: a tie, to even
        {-1.5, "-1.5"},
        {120.0, "120"},                  // the zeros of the whole part stay
        {1e20, "100000000000000000000"}, // beyond 2^52: no point
    };
    for (const trimmed_case& c : cases) {
        EXPECT_EQ(trimmed(c.v, 3), c.text) << c.v;
    }
}

// ---- Printing short ------------------------------------------------------------

std::string round_trip(double v) {
    char buf[numbers::round_trip_room];
    return std::string(buf, numbers::put_round_trip(buf, v));
}

// The text the glTF writer has always written: whole numbers below 2^53 as
// integers, the nearest double to a decimal of three places as that decimal
// (printf's digits, read back by strtod), everything else as RapidJSON's
// Writer::Double writes it.
std::string reference_round_trip(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 0x1p53) {
        return printf_trimmed(v, 0);
    }
    if (std::fabs(v) < 1e12) {
        const std::string three = printf_trimmed(v, 3);
        if (std::strtod(three.c_str(), nullptr) == v) {
            return three;
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.Double(v);
    return buffer.GetString();
}

TEST(RoundTrip, ShortestFormsByHand) {
    struct round_trip_case {
        double v;
        const char* text;
    };
    const round_trip_case cases[] = {
        {140.0, "140"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {0.125, "0.125"},
        {-2.5, "-2.5"},
        {1000000.001, "1000000.001"},
        // 0.1 + 0.2 is not the double nearest to 0.3; Grisu2 gives digits that
        // read back as it, though not the closest ones (...04).
        {0.1 + 0.2, "0.30000000000000007"},
        {0.7071067811865476, "0.7071067811865476"},
        {1e20, "100000000000000000000.0"}, // beyond 2^53: RapidJSON's notation
        {1e21, "1e21"},
        {1.2345e-7, "1.2345e-7"},
        {0.00001234, "0.00001234"},
        {5e-324, "5e-324"},
    };
    for (const round_trip_case& c : cases) {
        EXPECT_EQ(round_trip(c.v), c.text) << c.v;
    }
}

TEST(RoundTrip, MillionsOfDoublesLikeRapidJsonAndReadBack) {
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::int64_t> thousandths(-(std::int64_t{1} << 40),
                                                            std::int64_t{1} << 40);
    for (int i = 0; i < sweep(600000); ++i) {
        double v = 0;
        switch (i % 3) {
        case 0:
            v = from_bits(random());
            break;
        case 1:
            v = unit(random); // the size of the sines, cosines and colours of a glTF file
            break;
        default:
            v = static_cast<double>(thousandths(random)) / 1000; // scene coordinates
        }
        if (!std::isfinite(v)) {
            continue;
        }
        const std::string got = round_trip(v);
        ASSERT_EQ(got, reference_round_trip(v)) << std::hexfloat << v;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(got.c_str(), nullptr)),
                  std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v))
            << got;
    }
}

TEST(NumberMemo, ThePrintersBytesForValuesMetAgain) {
    // Values drawn again and again from a few hundred (more than the memo
    // holds, so that they take each other's places), among them the ones
    // whose texts are long or special: every text as the printer writes it.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  380.0,
                                  -20.05,
                                  0.0005,
                                  -0.0005,
                                  1e15,
                                  -1e15,
                                  1e30,
                                  3e300,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(20261213);
    while (values.size() < 400) {
        values.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) / 1000.0);
    }
    const auto check = [&](auto print, auto reference, const char* what) {
        numbers::number_memo memo(print);
        for (int i = 0; i < sweep(200000); ++i) {
            const double v = values[random() % values.size()];
            char buf[numbers::fixed_room];
            const std::string text(buf, memo.put(buf, v));
            ASSERT_EQ(text, reference(v)) << v << " " << what;
        }
    };
    check([](char* out, double v) { return numbers::put_fixed(out, v, 0); },
          [](double v) { return fixed(v, 0); }, "no decimals");
    check([](char* out, double v) { return numbers::put_fixed(out, v, 3); },
          [](double v) { return fixed(v, 3); }, "three decimals");
    check([](char* out, double v) { return numbers::put_round_trip(out, v); },
          [](double v) { return round_trip(v); }, "round trip");
}

// ---- Printing in scientific notation -------------------------------------------

std::string scientific(double v, int decimals) {
    char buf[numbers::scientific_room];
    return std::string(buf, numbers::put_scientific(buf, v, decimals));
}

TEST(Scientific, ByHand) {
    struct scientific_case {
        double v;
        int decimals;
        const char* text;
    };
    const scientific_case cases[] = {
        {-1.0, 4, "-1.0000e+00"}, // the token reader's float of "-1"
        {0.0, 4, "0.0000e+00"},     {-0.0, 4, "-0.0000e+00"},
        {2.5, 0, "2e+00"},                                      // a tie, to the even digit
        {3.5, 0, "4e+00"},          {9.99995, 4, "1.0000e+01"}, // rounds up into a new digit
        {1e300, 2, "1.00e+300"},    {1.5e-7, 3, "1.500e-07"},
        {5e-324, 4, "4.9407e-324"}, // the smallest subnormal, 4.9406564584...e-324
    };
    for (const scientific_case& c : cases) {
        EXPECT_EQ(scientific(c.v, c.decimals), c.text) << c.v;
    }
}

TEST(Scientific, MillionsOfNumbersLikePrintf) {
    std::mt19937_64 random(44);
    std::uniform_real_distribution<float> small(-1000.0f, 1000.0f);
    for (int i = 0; i < sweep(600000); ++i) {
        // Every bit pattern, floats as the token reader has them, and exact
        // ties (a few significant bits).
        double v = 0;
        switch (i % 3) {
        case 0:
            v = from_bits(random());
            break;
        case 1:
            v = static_cast<double>(small(random));
            break;
        default:
            v = std::ldexp(static_cast<double>(random() % 4096),
                           static_cast<int>(random() % 80) - 40);
        }
        const int decimals = static_cast<int>(random() % 8);
        char expected[400];
        std::snprintf(expected, sizeof expected, "%1.*e", decimals, v);
        ASSERT_EQ(scientific(v, decimals), expected) << std::hexfloat << v << " " << decimals;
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

TEST(Whole, RangesAndMalformedFields) {
    using numbers::reading;
    struct whole_case {
        const char* text;
        std::int64_t low, high;
        reading expected;
        std::int64_t value;
    };
    const whole_case cases[] = {
        {"0", 0, 10, reading::ok, 0},
        {"007", 0, 10, reading::ok, 7},
        {"-0", 0, 10, reading::ok, 0},
        {"-5", -5, 5, reading::ok, -5},
        {"-6", -5, 5, reading::out_of_range, 0},
        {"6", -5, 5, reading::out_of_range, 0},
        {"2147483647", INT32_MIN, INT32_MAX, reading::ok, INT32_MAX},
        {"2147483648", INT32_MIN, INT32_MAX, reading::out_of_range, 0},
        {"-2147483648", INT32_MIN, INT32_MAX, reading::ok, INT32_MIN},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, reading::ok, INT64_MIN},
        {"9223372036854775808", INT64_MIN, INT64_MAX, reading::out_of_range, 0},
        {"99999999999999999999999", 0, 10, reading::out_of_range, 0},
        {"", 0, 10, reading::malformed, 0},
        {"-", 0, 10, reading::malformed, 0},
        {"+1", 0, 10, reading::malformed, 0},
        {"1.0", 0, 10, reading::malformed, 0},
        {" 1", 0, 10, reading::malformed, 0},
        {"99999999999999999999999x", 0, 10, reading::malformed, 0}, // malformed before too large
    };
    for (const whole_case& c : cases) {
        std::int64_t got = 12345;
        EXPECT_EQ(numbers::read_whole(c.text, c.low, c.high, got), c.expected) << c.text;
        EXPECT_EQ(got, c.expected == reading::ok ? c.value : 12345) << c.text;
    }
    std::uint64_t size = 0;
    EXPECT_EQ(numbers::read_unsigned("18446744073709551615", UINT64_MAX, size), reading::ok);
    EXPECT_EQ(size, UINT64_MAX);
    EXPECT_EQ(numbers::read_unsigned("18446744073709551616", UINT64_MAX, size),
              reading::out_of_range);
    EXPECT_EQ(numbers::read_unsigned("-1", UINT64_MAX, size), reading::malformed);
}

TEST(Whole, WrappedAt32Bits) {
    EXPECT_EQ(numbers::wrapped_int("0"), 0);
    EXPECT_EQ(numbers::wrapped_int("2147483647"), 2147483647);
    EXPECT_EQ(numbers::wrapped_int("2147483648"), INT32_MIN); // 2^31
    EXPECT_EQ(numbers::wrapped_int("4294967297"), 1);         // 2^32 + 1
    EXPECT_EQ(numbers::wrapped_int("4294967295"), -1);        // 2^32 - 1
}

TEST(Decimal, StartOfATextAsStrtodReadsIt) {
    const std::string alphabet = "0159.-eE+";
    std::mt19937 random(26);
    for (int i = 0; i < sweep(200000); ++i) {
        std::string s(random() % 9, ' ');
        for (char& c : s) {
            c = alphabet[random() % alphabet.size()];
        }
        if (!s.empty() && s[0] == '+') {
            continue; // strtod takes a plus sign in front; the scene formats do not
        }
        char* end = nullptr;
        const double expected = std::strtod(s.c_str(), &end);
        double got = 12345;
        const std::size_t length = numbers::read_decimal_start(s, got);
        ASSERT_EQ(length, static_cast<std::size_t>(end - s.c_str())) << s;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got),
                  std::bit_cast<std::uint64_t>(length == 0 ? 0.0 : expected))
            << s;
    }
    double got = 0;
    EXPECT_EQ(numbers::read_decimal_start("-1e999x", got), 6u);
    EXPECT_EQ(got, -std::numeric_limits<double>::infinity());
}

// ---- Sines and cosines ---------------------------------------------------------

TEST(Trig, TogetherAsApart) {
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> angle(-1e4, 1e4);
    for (int i = 0; i < sweep(100000); ++i) {
        const double x = i % 2 == 0 ? angle(random) : from_bits(random());
        const numbers::cos_sin both = numbers::cos_and_sin(x);
        const double c = numbers::cos(x), s = numbers::sin(x);
        if (std::isnan(c)) {
            ASSERT_TRUE(std::isnan(both.cos) && std::isnan(both.sin)) << x;
            continue;
        }
        ASSERT_EQ(std::bit_cast<std::uint64_t>(both.cos), std::bit_cast<std::uint64_t>(c)) << x;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(both.sin), std::bit_cast<std::uint64_t>(s)) << x;
    }
}

TEST(Trig, QuarterTurnsInDegreesAreExact) {
    struct degrees_case {
        double degrees;
        double cos, sin;
    };
    const degrees_case cases[] = {
        {0, 1, 0},
        {90, 0, 1},
        {180, -1, 0},
        {270, 0, -1},
        {360, 1, 0},
        {-90, 0, -1},
        {-270, 0, 1},
        {450, 0, 1},
        {9e17, 1, 0}, // exactly 10^16 quarters, a
                      // multiple of 4
        {-9e17, 1, 0},
    };
    for (const degrees_case& c : cases) {
        const numbers::cos_sin t = numbers::cos_and_sin_of_degrees(c.degrees);
        EXPECT_EQ(t.cos, c.cos) << c.degrees;
        EXPECT_EQ(t.sin, c.sin) << c.degrees;
    }
    const numbers::cos_sin thirty = numbers::cos_and_sin_of_degrees(30);
    EXPECT_EQ(thirty.cos, numbers::cos(30 * std::numbers::pi / 180));
    EXPECT_EQ(thirty.sin, numbers::sin(30 * std::numbers::pi / 180));
}

TEST(Trig, EachAngleOnceEachZeroWithItsSign) {
    numbers::turn_cache turns;
    for (int round = 0; round < 2; ++round) { // computed, then looked up
        for (const double x : {1.571, 3.142, -1.571, 0.5}) {
            EXPECT_EQ(turns.of(x).cos, numbers::cos(x));
            EXPECT_EQ(turns.of(x).sin, numbers::sin(x));
        }
    }
    EXPECT_FALSE(std::signbit(turns.of(0.0).sin));
    EXPECT_TRUE(std::signbit(turns.of(-0.0).sin)); // not the sine of +0.0 looked up
}

} // namespace
