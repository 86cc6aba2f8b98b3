#include "platform/whole_file.h"

#include "platform/failure.h"
#include "platform/pending_temporary.h"
#include "platform/temporary_name.h"
#include "platform/whole_file_parts.h"
#include "platform/windows_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {

namespace {

// ---- Reading ----------------------------------------------------------------

class descriptor {
  public:
    explicit descriptor(int fd) : fd_(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() {
        if (fd_ >= 0) {
            ::_close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

bool is_folder(const std::wstring& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ---- Writing ----------------------------------------------------------------

class handle {
  public:
    explicit handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    ~handle() { close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes now; false when the close failed.
    bool close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || ::CloseHandle(h) != 0;
    }

  private:
    HANDLE h_;
};

bool write_all(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (::WriteFile(h, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool write_all(HANDLE h, parts_list parts) {
    return std::all_of(parts.begin(), parts.end(),
                       [h](std::string_view p) { return write_all(h, p); });
}

// What is at the output's path now.
struct existing {
    bool exists = false;
    bool direct = false; // a device, a pipe, or standard output's file
    bool folder = false;
    DWORD attributes = 0;
    std::wstring final; // the file at the end of its links
};

bool same_as_standard_output(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const auto out = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stdout)));
    return out != INVALID_HANDLE_VALUE && ::GetFileType(out) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(out, &a) != 0 &&
           ::GetFileInformationByHandle(file, &b) != 0 &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

existing look_at(const char* path, const std::wstring& name) {
    existing e;
    const handle probe(::CreateFileW(name.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe.valid()) {
        const DWORD why = ::GetLastError();
        if (why != ERROR_FILE_NOT_FOUND) {
            // A missing folder, a name too long or not allowed, no access.
            fail(format("Could not open '%s'\r\n", path));
        }
        e.final = name;
        return e;
    }
    e.exists = true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(probe.get()) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(probe.get(), &info) == 0) {
        e.direct = true;
        return e;
    }
    e.attributes = info.dwFileAttributes;
    e.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.direct = same_as_standard_output(probe.get());
    // Through a symbolic link to the file it names, which takes the new
    // contents while the link stays.
    const DWORD n = ::GetFinalPathNameByHandleW(probe.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (n > 0) {
        std::wstring final(n, L'\0');
        const DWORD got =
            ::GetFinalPathNameByHandleW(probe.get(), final.data(), n, FILE_NAME_NORMALIZED);
        if (got > 0 && got < n) {
            final.resize(got);
            e.final = final;
        }
    }
    if (e.final.empty()) {
        e.final = name;
    }
    return e;
}

// The temporary file of the moment: its full name, and its folder and name in
// UTF-8 as they were registered.
struct temporary_file {
    std::wstring name;
};

// The longest name a folder takes, in UTF-16 units.
constexpr std::size_t longest_name = 255;

// Creates the temporary file for `target` in its folder (the target's name,
// cut short where needed, a dot and six letters and digits) and registers it
// for removal on Ctrl-C; an invalid handle when the folder cannot take it.
HANDLE create_temporary(const std::wstring& target, temporary_file& temp) {
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    constexpr std::size_t suffix = 7; // ".XXXXXX"
    std::size_t keep = std::min(name.size(), longest_name - suffix);
    if (keep > 0 && keep < name.size() && name[keep - 1] >= 0xd800 && name[keep - 1] <= 0xdbff) {
        --keep; // not half a pair of surrogates
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const removal_held held;
        char letters[7] = {};
        random_suffix(letters);
        temp.name = folder + name.substr(0, keep) + L"." + wide_of(letters);
        // FILE_SHARE_DELETE: Ctrl-C's handler may delete it while it is open.
        const HANDLE h =
            ::CreateFileW(temp.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const std::string full = utf8_of(temp.name.c_str());
            const std::size_t cut = full.find_last_of("\\/");
            register_temporary(-1, cut == std::string::npos ? "." : full.substr(0, cut).c_str(),
                               full.c_str() + (cut == std::string::npos ? 0 : cut + 1));
            return h;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return INVALID_HANDLE_VALUE;
        }
    }
    return INVALID_HANDLE_VALUE;
}

void remove_temporary(const temporary_file& temp) {
    const removal_held held;
    ::DeleteFileW(temp.name.c_str());
    forget_temporary();
}

// The converter's way for a file whose folder takes no temporary file: the
// file itself gets the new contents. Room for them is made before the old
// contents are touched.
void write_in_place(const std::wstring& target, parts_list parts, const char* path) {
    handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        fail(format("Could not open '%s'\r\n", path));
    }
    LARGE_INTEGER size{};
    LARGE_INTEGER total{};
    total.QuadPart = static_cast<LONGLONG>(total_size(parts));
    bool ok = ::GetFileSizeEx(file.get(), &size) != 0;
    if (ok && total.QuadPart > size.QuadPart) {
        ok = ::SetFilePointerEx(file.get(), total, nullptr, FILE_BEGIN) != 0 &&
             ::SetEndOfFile(file.get()) != 0;
        if (!ok) {
            fail(format("Could not write '%s'\r\n", path));
        }
    }
    LARGE_INTEGER start{};
    ok = ok && ::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) != 0 &&
         write_all(file.get(), parts) && ::SetEndOfFile(file.get()) != 0;
    ok = file.close() && ok;
    if (!ok) {
        fail(format("Could not write '%s'\r\n", path));
    }
}

// Whether the last part of `name` is longer than a folder takes.
bool name_too_long(const std::wstring& name) {
    const std::size_t slash = name.find_last_of(L"\\/");
    return name.size() - (slash == std::wstring::npos ? 0 : slash + 1) > longest_name;
}

void write_output(const char* path, parts_list parts) {
    const removal_on_signal removal;
    const std::wstring name = native_path(path);
    if (name_too_long(name)) {
        // Never cut short to fit: that would be another file's name.
        fail(format("Could not open '%s'\r\n", path));
    }
    const existing now = look_at(path, name);
    if (now.direct) {
        write_directly(path, parts);
        return;
    }
    if (now.folder || (now.exists && (now.attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        // As fopen: a folder, or a file the run may not write.
        fail(format("Could not open '%s'\r\n", path));
    }
    temporary_file made;
    handle temp(create_temporary(now.final, made));
    if (!temp.valid()) {
        if (!now.exists || ::GetLastError() != ERROR_ACCESS_DENIED) {
            fail(format("Could not open '%s'\r\n", path));
        }
        write_in_place(now.final, parts, path);
        return;
    }
    bool ok = write_all(temp.get(), parts);
    ok = temp.close() && ok;
    if (ok && now.exists) {
        // The old file's attributes (hidden, say) go on with the new one.
        ok = ::SetFileAttributesW(made.name.c_str(), now.attributes == 0 ? FILE_ATTRIBUTE_NORMAL
                                                                         : now.attributes) != 0;
    }
    if (!ok) {
        remove_temporary(made);
        fail(format("Could not write '%s'\r\n", path));
    }
    const removal_held held;
    if (::MoveFileExW(made.name.c_str(), now.final.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        const DWORD why = ::GetLastError();
        ::DeleteFileW(made.name.c_str());
        forget_temporary();
        if (now.exists && why == ERROR_ACCESS_DENIED) {
            // The file may be written but not replaced: written where it
            // stands, as the converter would.
            write_in_place(now.final, parts, path);
            return;
        }
        fail(format("Could not write '%s'\r\n", path));
    }
    forget_temporary();
}

} // namespace

std::string read_whole_file(const char* path, input_limit limit) {
    const std::wstring name = native_path(path);
    const descriptor in(::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (in.get() < 0) {
        // A folder cannot be opened on Windows; elsewhere it opens and
        // cannot be read.
        fail(format(is_folder(name) ? "Could not read '%s'\r\n" : "Could not open '%s'\r\n", path));
    }
    std::string bytes;
    struct _stat64 st {};
    if (::_fstat64(in.get(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG) {
        if (static_cast<std::uint64_t>(st.st_size) > limit.bytes) {
            fail_too_large(path, limit);
        }
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    }
    char buffer[1 << 16];
    for (;;) {
        // Never more than one byte past the limit.
        const std::size_t room = limit.bytes + 1 - bytes.size();
        const int n =
            ::_read(in.get(), buffer, static_cast<unsigned>(std::min(sizeof buffer, room)));
        if (n < 0) {
            fail(format("Could not read '%s'\r\n", path));
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit.bytes) {
            fail_too_large(path, limit);
        }
    }
    return bytes;
}

void write_output_file(const char* path, std::initializer_list<std::string_view> parts) {
    write_output(path, parts);
}

} // namespace platform
