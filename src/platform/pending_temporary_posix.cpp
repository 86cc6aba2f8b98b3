#include "platform/pending_temporary.h"

#include <unistd.h>

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {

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

} // namespace

removal_on_signal::removal_on_signal() {
    struct sigaction ours {};
    ours.sa_handler = remove_temporary_and_end;
    ours.sa_mask = removal_set();
    for (std::size_t i = 0; i < std::size(removal_signals); ++i) {
        ::sigaction(removal_signals[i], nullptr, &old_[i]);
        replaced_[i] = (old_[i].sa_flags & SA_SIGINFO) == 0 && old_[i].sa_handler == SIG_DFL;
        if (replaced_[i]) {
            ::sigaction(removal_signals[i], &ours, nullptr);
        }
    }
}

removal_on_signal::~removal_on_signal() {
    for (std::size_t i = 0; i < std::size(removal_signals); ++i) {
        if (replaced_[i]) {
            ::sigaction(removal_signals[i], &old_[i], nullptr);
        }
    }
}

removal_held::removal_held() {
    const sigset_t set = removal_set();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
    hold_on_main_thread();
}

removal_held::~removal_held() {
    release_on_main_thread();
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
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
