// The text of an SVG document: numbers, colours and character data written
// the same way on every machine. Internal to src/preview.
//
// Numbers have at most three decimals, no zeros at the end of them, never
// "-0" and never an exponent (numbers::put_fixed with trailing zeros
// dropped); colours are "#rrggbb"; character data has its markup characters
// escaped, and every byte that XML does not allow there (control characters,
// broken UTF-8) shown as '?'.
#pragma once

#include <string>
#include <string_view>

namespace preview {

// `v` as a number of the picture, appended to `out`; `num` returns it;
// `put_num` writes it at `out`, which has room for numbers::fixed_room
// characters, and returns the end of what it wrote.
void append_num(std::string& out, double v);
std::string num(double v);
char* put_num(char* out, double v);

struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// "#rrggbb", two lower-case hexadecimal digits each.
std::string hex(rgb c);

// `text` as XML character data.
std::string escaped(std::string_view text);

// Appends every part (anything a std::string_view is made from) to `out`.
template <typename... Parts> void put(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

} // namespace preview
