/*
 * Ignores SIGXFSZ for as long as any writes_fail_at_file_size_limit lives, counting nested
 * lifetimes in `depth` so that only the outermost one saves and restores the earlier disposition.
 */
#include "platform/file_size_limit.h"

#include <signal.h>

namespace platform {

namespace {

int depth = 0;
struct sigaction outside {};

} // namespace

writes_fail_at_file_size_limit::writes_fail_at_file_size_limit() {
    if (depth++ > 0) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &outside);
}

writes_fail_at_file_size_limit::~writes_fail_at_file_size_limit() {
    if (--depth == 0) {
        ::sigaction(SIGXFSZ, &outside, nullptr);
    }
}

} // namespace platform
