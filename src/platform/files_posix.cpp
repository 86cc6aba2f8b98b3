/*
 * Answers the file questions with the system's calls, or with the memory_files set in use when
 * there is one; on the system a file is told by the device and inode numbers that stat gives.
 */
#include "platform/files.h"

#include "platform/memory_files.h"

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* open_file(const char* path, const char* mode) {
    if (memory_files* set = memory_files::in_use()) {
        return set->open(path, mode);
    }
    return std::fopen(path, mode);
}

bool is_unopened_folder(const char*) {
    return false;
}

bool same_file(const char* a, const char* b) {
    if (const memory_files* set = memory_files::in_use()) {
        // In the set a name has no other spellings, so equal names that the set holds are the only
        // match.
        return std::strcmp(a, b) == 0 && set->find(a).has_value();
    }
    struct stat sa {};
    struct stat sb {};
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) {
        return false;
    }
    return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::FILE* open_for_writing(const char* path) {
    if (memory_files* set = memory_files::in_use()) {
        return set->open(path, "wb");
    }
    struct stat out {};
    struct stat target {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path, &target) == 0 &&
        out.st_dev == target.st_dev && out.st_ino == target.st_ino) {
        // Flushed first so that standard output's buffered bytes land before those written through
        // the duplicate; closing the duplicate leaves standard output itself open.
        std::fflush(stdout);
        const int fd = ::dup(STDOUT_FILENO);
        if (fd >= 0) {
            if (std::FILE* f = ::fdopen(fd, "wb")) {
                return f;
            }
            ::close(fd);
        }
        return nullptr;
    }
    return open_file(path, "wb");
}

} // namespace platform
