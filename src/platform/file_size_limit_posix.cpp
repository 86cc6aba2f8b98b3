#include "platform/file_size_limit.h"

namespace platform {

writes_fail_at_file_size_limit::writes_fail_at_file_size_limit() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old_);
}

writes_fail_at_file_size_limit::~writes_fail_at_file_size_limit() {
    ::sigaction(SIGXFSZ, &old_, nullptr);
}

} // namespace platform
