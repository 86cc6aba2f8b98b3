#include "platform/pending_temporary.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {

// The signals that remove the temporary file.
constexpr int removal_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The file a signal must remove, if any. Changed only while the removal
// signals are held.
struct pending_file {
    int dir = -1;
    char name[max_temporary_name + 1] = {};
    volatile std::sig_atomic_t armed = 0;
};
pending_file pending;

extern "C" void remove_temporary_and_end(int sig) {
    if (pending.armed != 0) {
        ::unlinkat(pending.dir, pending.name, 0);
    }
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(sig, &usual, nullptr);
    // Blocked until this handler returns; then it ends the process as it
    // would have without the handler.
    ::raise(sig);
}

sigset_t removal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : removal_signals) {
        sigaddset(&set, sig);
    }
    return set;
}

#ifdef __EMSCRIPTEN__
// The main thread of a program run by Node.js, which takes the signals
// (src/wasm/node_launcher.js), where there is one.
// clang-format off
EM_JS(void, hold_on_main_thread, (), {
    var pending = Module['t2sPendingTemporary'];
    if (pending) pending.hold();
});
EM_JS(void, release_on_main_thread, (), {
    var pending = Module['t2sPendingTemporary'];
    if (pending) pending.release();
});
EM_JS(void, tell_main_thread, (const char* folder, const char* name), {
    var pending = Module['t2sPendingTemporary'];
    if (pending) pending.set(folder ? UTF8ToString(folder) + '/' + UTF8ToString(name) : null);
});
// clang-format on
#else
void hold_on_main_thread() {}
void release_on_main_thread() {}
void tell_main_thread(const char*, const char*) {}
#endif

// The dispositions and the signal mask in force outside the outermost
// removal_on_signal and removal_held, and how deep each is.
struct outside {
    int handlers_depth = 0;
    struct sigaction old[std::size(removal_signals)]{};
    bool replaced[std::size(removal_signals)] = {};
    int held_depth = 0;
    sigset_t old_mask{};
};
outside before;

} // namespace

removal_on_signal::removal_on_signal() {
    if (before.handlers_depth++ > 0) {
        return;
    }
    struct sigaction ours {};
    ours.sa_handler = remove_temporary_and_end;
    ours.sa_mask = removal_set();
    for (std::size_t i = 0; i < std::size(removal_signals); ++i) {
        ::sigaction(removal_signals[i], nullptr, &before.old[i]);
        before.replaced[i] =
            (before.old[i].sa_flags & SA_SIGINFO) == 0 && before.old[i].sa_handler == SIG_DFL;
        if (before.replaced[i]) {
            ::sigaction(removal_signals[i], &ours, nullptr);
        }
    }
}

removal_on_signal::~removal_on_signal() {
    if (--before.handlers_depth > 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(removal_signals); ++i) {
        if (before.replaced[i]) {
            ::sigaction(removal_signals[i], &before.old[i], nullptr);
        }
    }
}

removal_held::removal_held() {
    if (before.held_depth++ > 0) {
        return;
    }
    const sigset_t set = removal_set();
    ::sigprocmask(SIG_BLOCK, &set, &before.old_mask);
    hold_on_main_thread();
}

removal_held::~removal_held() {
    if (--before.held_depth > 0) {
        return;
    }
    release_on_main_thread();
    ::sigprocmask(SIG_SETMASK, &before.old_mask, nullptr);
}

void register_temporary(int dir, const char* folder, const char* name) {
    pending.dir = dir;
    const std::size_t n = ::strnlen(name, max_temporary_name);
    std::memcpy(pending.name, name, n);
    pending.name[n] = '\0';
    pending.armed = 1;
    tell_main_thread(folder, pending.name);
}

void forget_temporary() {
    pending.armed = 0;
    tell_main_thread(nullptr, nullptr);
}

} // namespace platform
