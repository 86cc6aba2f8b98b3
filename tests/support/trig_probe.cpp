// Reads one number a line (any form strtod reads, hexadecimal included) and
// writes numbers::sin and numbers::cos of it in hexadecimal, for the check
// against an independent reference (tests/trig_check.py).
#include "numbers/trig.h"

#include <cstdio>
#include <cstdlib>

int main() {
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const double x = std::strtod(line, nullptr);
        std::printf("%a %a\n", numbers::sin(x), numbers::cos(x));
    }
    return 0;
}
