/*
 * Answers the file questions on Windows through UTF-16 paths: a file is told by its volume serial
 * number and file index, read from an open handle, which is also how a redirected standard output
 * is recognized as the path being written.
 */
#include "platform/files.h"

#include "platform/windows_text.h"

#include <windows.h>

#include <io.h>

namespace platform {

namespace {

// What tells one file from another: its volume and its index there.
struct identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool regular = false; // a file on a disk, not a folder
    bool operator==(const identity& o) const {
        return volume == o.volume && high == o.high && low == o.low;
    }
};

// Only a file or folder on a disk has an identity; a console, a pipe or an invalid handle gives
// false and leaves `out` unchanged.
bool identity_of(HANDLE h, identity& out) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || ::GetFileType(h) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(h, &info) == 0) {
        return false;
    }
    out = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
    return true;
}

bool identity_of(const char* path, identity& out) {
    // Access 0 only queries the file, sharing it every way keeps the open from clashing with
    // handles held elsewhere, and backup semantics lets a folder be opened too.
    const HANDLE h = ::CreateFileW(native_path(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = identity_of(h, out);
    ::CloseHandle(h);
    return known;
}

} // namespace

std::FILE* open_file(const char* path, const char* mode) {
    return ::_wfopen(native_path(path).c_str(), wide_of(mode).c_str());
}

bool is_unopened_folder(const char* path) {
    const DWORD attributes = ::GetFileAttributesW(native_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool same_file(const char* a, const char* b) {
    identity x;
    identity y;
    // Equal identities mean one file, so `regular` is checked on one side only; a folder never
    // counts as the same file.
    return identity_of(a, x) && identity_of(b, y) && x.regular && x == y;
}

std::FILE* open_for_writing(const char* path) {
    identity out;
    identity target;
    const auto standard_output = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stdout)));
    if (identity_of(standard_output, out) && identity_of(path, target) && out == target) {
        std::fflush(stdout);
        // After the flush, the duplicate descriptor carries on behind what standard output wrote,
        // and closing it leaves standard output open.
        const int fd = ::_dup(::_fileno(stdout));
        if (fd >= 0) {
            if (std::FILE* f = ::_fdopen(fd, "wb")) {
                return f;
            }
            ::_close(fd);
        }
        return nullptr;
    }
    // A read-only file is not written over (Windows refuses it, but for a
    // program of the administrator's under Wine).
    const DWORD attributes = ::GetFileAttributesW(native_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return nullptr;
    }
    return open_file(path, "wb");
}

} // namespace platform
