/*
 * Writes the pieces of SVG text: numbers with three decimals through numbers::put_fixed, "#rrggbb"
 * colours, and XML-escaped character data. escaped walks the text byte by byte, copying each
 * well-formed UTF-8 sequence whole, as utf8_length measures it, and turning every other byte that
 * XML cannot hold there into '?'.
 */
#include "preview/svg_text.h"

#include "numbers/fixed.h"

#include <cstdio>

namespace preview {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    unsigned lowest = 0;
    // Leads 0x80 to 0xc1 are continuation bytes or overlong two-byte forms, and leads above 0xf4
    // would start code points past 0x10ffff, so all of them yield 0.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        lowest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) {
        return 0;
    }
    // 0x7f >> n keeps the payload bits of the lead: five bits for a two-byte sequence, four for
    // three bytes, three for four bytes.
    unsigned code = lead & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // lowest refuses overlong forms: E0 80 80 decodes to 0, which is below 0x800, so it yields 0;
    // surrogates D800 to DFFF are refused the same way.
    return code < lowest || code > 0x10ffff || surrogate ? 0 : n;
}

} // namespace

char* put_num(char* out, double v) {
    return numbers::put_fixed(out, v, 3, numbers::trailing_zeros::drop);
}

void append_num(std::string& out, double v) {
    char buf[numbers::fixed_room];
    out.append(buf, put_num(buf, v));
}

std::string num(double v) {
    std::string s;
    append_num(s, v);
    return s;
}

std::string hex(rgb c) {
    char buf[8];
    // For components from 0 to 255 the text is exactly seven characters plus the terminator: {255,
    // 128, 0} gives "#ff8000".
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8_length(text.substr(i));
            out += n == 0 ? std::string_view("?") : text.substr(i, n);
            // A bad byte advances by one, so each byte of a broken sequence becomes its own '?'.
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Tab, carriage return and newline fall below 32 here, so they become '?' as well.
            out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
        }
        ++i;
    }
    return out;
}

} // namespace preview
