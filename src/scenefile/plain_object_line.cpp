/*
 * Reads one object line in a single forward pass, with three readers sharing the cursor p: field
 * scans a short-form number and needs a blank or line end right behind it, and number and whole
 * add the magnitude and whole-number checks. Any refusal returns nullptr, so the caller reads that
 * line the general way.
 */
#include "scenefile/plain_object_line.h"

#include "numbers/decimal.h"
#include "scenefile/text_lines.h"

#include <cmath>

namespace scenefile {

const char* read_plain_object_line(const char* p, const char* const end, scene_object& out) {
    const auto skip_blanks = [&p, end] {
        while (p != end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
    };
    // The next field, of the short form, ending at a blank or the line end.
    const auto field = [&p, end, &skip_blanks](numbers::short_decimal& n) {
        skip_blanks();
        p = numbers::scan_short_decimal(p, end, n);
        // A last field with no byte behind it fails, so a line with no line end goes the general
        // way.
        return n.ok && p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r');
    };
    const auto number = [&field](double& v) {
        numbers::short_decimal n;
        if (!field(n) || !(std::fabs(n.value) <= text::max_magnitude)) {
            return false;
        }
        v = n.value;
        return true;
    };
    const auto whole = [&field](int& v) {
        numbers::short_decimal n;
        if (!field(n) || !n.whole) {
            return false;
        }
        v = static_cast<int>(n.value);
        return true;
    };
    double ignored = 0;
    // The fields are read in file order, and && stops at the first refusal; the three zero fields
    // go into ignored without being checked.
    const bool read = whole(out.model) && number(out.z) && number(out.x) && number(out.y) &&
                      number(ignored) && number(ignored) && number(out.angle) && whole(out.kind) &&
                      number(ignored);
    if (!read) {
        return nullptr;
    }
    skip_blanks();
    if (end - p >= 1 && *p == '\n') {
        return p + 1;
    }
    if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
        return p + 2;
    }
    return nullptr;
}

} // namespace scenefile
