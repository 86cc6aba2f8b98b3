/*
 * A failure is thrown by fail and caught by run_guarded, which prints its message through say and
 * turns it, or running out of memory, into exit status 1. say writes to standard output unless
 * capture_console has set a buffer.
 */
#include "platform/failure.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <ostream>

namespace platform {

namespace {
std::string* console_capture = nullptr;
}

std::ostream& operator<<(std::ostream& out, const failure_text& text) {
    return out << text.view();
}

void fail(failure_text message) {
    throw failure{std::move(message)};
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The argument list is read twice, and one already consumed by vsnprintf cannot be reused, so
    // a copy is kept for the second pass.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // The first pass only measures; the extra byte holds the terminating NUL, and the string
        // is then cut back to n. An empty or failed format gives an empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

void say(std::string_view text) {
    if (console_capture != nullptr) {
        console_capture->append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string* capture_console(std::string* buffer) {
    // Returns the buffer that was set before, so a caller can put it back when done.
    std::string* previous = console_capture;
    console_capture = buffer;
    return previous;
}

int run_guarded(int (*program)(int argc, char** argv), int argc, char** argv) {
    try {
        return program(argc, argv);
    } catch (const failure& f) {
        say(f.message);
    } catch (const std::bad_alloc&) {
        say("Out of memory\r\n");
    }
    return 1;
}

void expect_two_arguments(int argc, char** argv, const char* name, const char* example) {
    // Three counts the program name and the two arguments.
    if (argc != 3) {
        fail(format("Wrong number of parameters\r\nExample: %s %s\r\n",
                    argc > 0 && argv[0] != nullptr ? argv[0] : name, example));
    }
}

} // namespace platform
