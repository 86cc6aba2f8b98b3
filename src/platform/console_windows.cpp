#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace platform {

void keep_going_without_console() {
    // A standard stream that is not there at the start reads as empty and
    // takes what is written to it (NUL), so that no file the run opens takes
    // its number and gets the reports.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) == -1) {
            const int stand_in = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
            if (stand_in >= 0 && stand_in != fd) {
                ::_dup2(stand_in, fd);
                ::_close(stand_in);
            }
        }
    }
    // The messages carry their own CR LF: the streams are binary, or the C
    // runtime's text mode would write CR CR LF. (A reader that has gone away
    // makes a write fail; Windows sends no signal for it.)
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        const int fd = ::_fileno(stream);
        if (fd >= 0) {
            ::_setmode(fd, _O_BINARY);
        }
    }
}

} // namespace platform
