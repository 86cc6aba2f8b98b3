#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

// A descriptor for writing that takes every byte nowhere and says so: the
// writing end of a pipe whose reading end is closed at once. Every write fails
// with EPIPE, also through /dev/stdout or /dev/fd/N, which open the same pipe
// again. /dev/null when no pipe can be made.
int dead_end() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return ::open("/dev/null", O_WRONLY);
    }
    ::close(ends[0]);
    return ends[1];
}

} // namespace

void keep_going_without_console() {
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit a write fails (EFBIG) instead of ending the
    // process, for the console as for the output file: a message about an
    // output that reached the limit may go to that very file (/dev/stdout).
    std::signal(SIGXFSZ, SIG_IGN);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // A closed standard input reads as empty; a closed standard output or
        // error keeps refusing what is written to it, so that an output file
        // named through it fails instead of vanishing.
        const int stand_in = fd == STDIN_FILENO ? ::open("/dev/null", O_RDONLY) : dead_end();
        if (stand_in >= 0 && stand_in != fd) {
            ::dup2(stand_in, fd);
            ::close(stand_in);
        }
    }
}

} // namespace platform
