// A printer for a long run of numbers among which few differ, as in a scene:
// its positions lie on the grid, and its heights and turns are few. The text
// of each value printed is remembered by the value's exact bits (-0.0 is not
// 0.0), so that a value met again costs a copy instead of its digits.
//
//   numbers::number_memo three([](char* out, double v) { return numbers::put_fixed(out, v, 3); });
//   p = three.put(p, z);
//
// `print` is one of this folder's printers with its settings (put_fixed with
// its decimals, put_round_trip); `put` writes the very bytes that
// print(out, v) writes, and returns the end of what it wrote. `out` has the
// printer's room (fixed_room, round_trip_room), of which `put` may fill up
// to 23 bytes past the end of the text. A memo holds the texts of up to 256
// values (a later value may take the place of an earlier one) and allocates
// nothing.
#pragma once

#include <cstdint>
#include <cstring>

namespace numbers {

template <class Print> class number_memo {
  public:
    explicit number_memo(Print print) : print_(print) {}

    char* put(char* out, double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        entry& e = entries_[(bits * 0x9e3779b97f4a7c15u) >> 56];
        if (e.size == 0 || e.bits != bits) {
            char* const end = print_(out, v);
            const auto size = static_cast<std::size_t>(end - out);
            if (size <= sizeof e.text) {
                e.bits = bits;
                e.size = static_cast<std::uint8_t>(size);
                std::memcpy(e.text, out, sizeof e.text);
            }
            return end;
        }
        std::memcpy(out, e.text, sizeof e.text); // whole: cheaper than its size
        return out + e.size;
    }

  private:
    struct entry {
        std::uint64_t bits = 0;
        std::uint8_t size = 0; // 0: no value yet
        char text[23] = {};
    };
    Print print_;
    entry entries_[256];
};

} // namespace numbers
