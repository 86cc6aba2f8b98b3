// The program's single way out on an error, and its console.
//
// Every problem is reported as a message on standard output and ends the run
// with exit status 1. Code that finds a problem throws `failure` through
// `fail`; the entry point catches it, prints the message and returns 1. On the
// way out every open file is flushed and closed by its owner, so the run can be
// driven in-process by tests and fuzzers just like the real process.
//
// A fixed message (a string literal, such as "Out of memory\r\n") is carried
// from `fail` to standard output without allocating anything: the message
// that reaches the console is the one of the allocation that failed, however
// exhausted the heap is. (The exception object itself comes from the C++
// runtime's emergency reserve when the heap is exhausted.)
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

// The text of a failure: a fixed message held as a pointer to its string
// literal, or a text built at run time.
class failure_text {
  public:
    // A fixed message. Only for string literals (and other NUL-terminated
    // arrays that live for the whole run): the text is not copied.
    template <std::size_t N> failure_text(const char (&fixed)[N]) : fixed_(fixed) {}
    // A text built at run time (with `format`, for instance).
    failure_text(std::string built) : built_(std::move(built)) {}

    std::string_view view() const {
        return fixed_ != nullptr ? std::string_view(fixed_) : std::string_view(built_);
    }
    const char* c_str() const { return fixed_ != nullptr ? fixed_ : built_.c_str(); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const failure_text& a, std::string_view b) { return a.view() == b; }

  private:
    const char* fixed_ = nullptr;
    std::string built_;
};

std::ostream& operator<<(std::ostream& out, const failure_text& text);

struct failure {
    failure_text message; // printed as it stands; may be empty
};

// Throws `failure` with `message`; allocates nothing for a fixed message.
[[noreturn]] void fail(failure_text message);

// The entry point of every program: runs `program` and turns a failure into
// its message on standard output (and a std::bad_alloc that no code turned into
// a message of its own into "Out of memory\r\n") and exit status 1.
int run_guarded(int (*program)(int argc, char** argv), int argc, char** argv);

// Fails with "Wrong number of parameters\r\nExample: <argv[0]> <example>\r\n"
// unless the command line has exactly two arguments; `name` stands in for a
// missing argv[0].
void expect_two_arguments(int argc, char** argv, const char* name, const char* example);

// printf-style formatting into a std::string, checked as the C99 printf of
// GCC's builds (MinGW-w64's own, not msvcrt's); clang (the WebAssembly
// build) knows that one as plain printf.
#if defined(__clang__)
#define T2S_PRINTF_FORMAT printf
#else
#define T2S_PRINTF_FORMAT gnu_printf
#endif
std::string format(const char* fmt, ...) __attribute__((format(T2S_PRINTF_FORMAT, 1, 2)));

// Writes text to standard output, or appends it to the capture buffer while
// one is set (for in-process runs that check the exact console bytes).
// Allocates nothing of its own: on an exhausted heap the C library writes
// standard output unbuffered. A standard output that has gone away does not
// end the run (see platform/console.h); the text is then lost.
void say(std::string_view text);

// Sets (or with nullptr clears) the capture buffer; returns the previous one.
std::string* capture_console(std::string* buffer);

} // namespace platform
