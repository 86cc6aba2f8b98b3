#include "platform/whole_file.h"

#include "platform/failure.h"
#include "platform/file_size_limit.h"
#include "platform/memory_files.h"
#include "platform/pending_temporary.h"
#include "platform/temporary_name.h"
#include "platform/whole_file_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

namespace {

// ---- Reading ----------------------------------------------------------------

class descriptor {
  public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { close(); }
    int get() const { return fd_; }
    // Closes now; false when the close failed.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void adopt(int fd) {
        close();
        fd_ = fd;
    }

  private:
    int fd_;
};

// ---- Writing ----------------------------------------------------------------

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool write_all(int fd, parts_list parts) {
    return std::all_of(parts.begin(), parts.end(),
                       [fd](std::string_view p) { return write_all(fd, p); });
}

bool write_all_at(int fd, std::string_view bytes, off_t at) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return true;
}

bool is_standard_output(const struct stat& st) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

// The path that writing `path` reaches: symbolic links followed, a dangling
// one too; a relative link target counts from the link's folder. False for a
// loop of links (more than 40).
bool final_path(const char* path, std::string& out) {
    std::string p = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = std::move(p);
            return true;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = p.rfind('/');
        if (target.empty() || target[0] == '/' || slash == std::string::npos) {
            p = target;
        } else {
            p = p.substr(0, slash + 1) + target;
        }
    }
    return false;
}

// The temporary file of the moment: its folder, opened, and its name.
struct temporary_file {
    int dir = -1;
    char name[max_temporary_name + 1] = {};
};

// Creates the temporary file for `name` in the folder `dir` (whose path is
// `folder`; mode 0600) and registers it for removal by a signal; -1 when the
// folder cannot take it.
int create_temporary(int dir, const std::string& folder, const std::string& name,
                     temporary_file& temp) {
    long longest = ::fpathconf(dir, _PC_NAME_MAX);
    if (longest <= 0 || longest > max_temporary_name) {
        longest = max_temporary_name;
    }
    constexpr std::size_t suffix = 7; // ".XXXXXX"
    const auto room = static_cast<std::size_t>(longest);
    std::size_t keep = std::min(name.size(), room > suffix ? room - suffix : 0);
    // Cut between characters, never inside one of UTF-8: a name that is
    // text stays text (Node.js, under the programs built for it, takes a
    // path as text and would make a cut character three bytes of U+FFFD).
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80) {
        --keep;
    }
    temp.dir = dir;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const removal_held held;
        name.copy(temp.name, keep);
        temp.name[keep] = '.';
        random_suffix(temp.name + keep + 1);
        temp.name[keep + suffix] = '\0';
        const int fd = ::openat(dir, temp.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            register_temporary(dir, folder.c_str(), temp.name);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

void remove_temporary(const temporary_file& temp) {
    const removal_held held;
    ::unlinkat(temp.dir, temp.name, 0);
    forget_temporary();
}

// The converter's way for a file whose folder takes no temporary file: the
// file itself, opened as `fd`, gets the new contents. Room for them is
// reserved before the old contents are touched.
void write_in_place(int fd, parts_list parts, const char* path) {
    const std::size_t total = total_size(parts);
    if (total > 0) {
        const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(total));
        if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT) {
            fail(format("Could not write '%s'\r\n", path));
        }
    }
    bool ok = true;
    off_t at = 0;
    for (const std::string_view p : parts) {
        ok = ok && write_all_at(fd, p, at);
        at += static_cast<off_t>(p.size());
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(total)) == 0;
    if (!ok) {
        fail(format("Could not write '%s'\r\n", path));
    }
}

// A plain file (or a name for one) to be replaced: its folder, opened, its
// name there and, when it exists, its status and the file opened for
// writing in place.
struct replace_target {
    std::string folder;
    std::string name;
    descriptor dir;
    bool exists = false;
    struct stat old {};
    descriptor in_place;
};

// Looks at `path` through every symbolic link: false when the file that
// stands there now is no plain file (made since the first look), which is
// then written directly. Fails with "Could not open" where no plain file may
// be written there.
bool find_target(const char* path, replace_target& t) {
    std::string target;
    if (!final_path(path, target)) {
        fail(format("Could not open '%s'\r\n", path));
    }
    const std::size_t slash = target.rfind('/');
    t.folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    t.name = slash == std::string::npos ? target : target.substr(slash + 1);
    t.dir.adopt(::open(t.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (t.dir.get() < 0 || t.name.empty()) {
        fail(format("Could not open '%s'\r\n", path));
    }
    t.exists = ::fstatat(t.dir.get(), t.name.c_str(), &t.old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!t.exists && errno != ENOENT) {
        // A name longer than the folder takes (never cut short to fit), or a
        // folder that may not be searched.
        fail(format("Could not open '%s'\r\n", path));
    }
    if (t.exists && !S_ISREG(t.old.st_mode)) {
        return false;
    }
    // An existing file must be one the run may write, as for fopen.
    if (t.exists) {
        t.in_place.adopt(::openat(t.dir.get(), t.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (t.in_place.get() < 0) {
            fail(format("Could not open '%s'\r\n", path));
        }
    }
    return true;
}

// The existing file `t` given the new contents where it stands.
void rewrite_in_place(replace_target& t, parts_list parts, const char* path) {
    write_in_place(t.in_place.get(), parts, path);
    if (!t.in_place.close()) {
        fail(format("Could not write '%s'\r\n", path));
    }
}

// Writes the temporary file, open as `fd`, whole and closes it, with the
// mode and, where the run may give it, the owner of the file it replaces;
// false when any of it failed.
bool fill_temporary(descriptor& fd, const replace_target& t, parts_list parts) {
    mode_t mode = 0;
    if (t.exists) {
        mode = t.old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Room for the whole file first: the file grows once, not with every
    // part (which an in-memory file system pays for by copying what it
    // holds). No room is a failed write.
    bool ok = true;
    if (const std::size_t total = total_size(parts); total > 0) {
        const int reserved = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(total));
        ok = reserved != ENOSPC && reserved != EFBIG && reserved != EDQUOT;
    }
    ok = ok && write_all(fd.get(), parts);
    if (t.exists && (t.old.st_uid != ::geteuid() || t.old.st_gid != ::getegid())) {
        // Only a run that may give files away keeps the owner; for others
        // the new file is theirs, as any file they create.
        [[maybe_unused]] const int kept = ::fchown(fd.get(), t.old.st_uid, t.old.st_gid);
    }
    ok = ::fchmod(fd.get(), mode) == 0 && ok;
    return fd.close() && ok;
}

void write_output(const char* path, parts_list parts) {
    const removal_on_signal removal;
    const writes_fail_at_file_size_limit limit;
    struct stat st {};
    if (::stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || is_standard_output(st))) {
        write_directly(path, parts);
        return;
    }
    replace_target t;
    if (!find_target(path, t)) {
        // Made since the first look: no longer a plain file to replace.
        write_directly(path, parts);
        return;
    }
    temporary_file made;
    descriptor temp(create_temporary(t.dir.get(), t.folder, t.name, made));
    if (temp.get() < 0) {
        if (!t.exists) {
            fail(format("Could not open '%s'\r\n", path));
        }
        rewrite_in_place(t, parts, path);
        return;
    }
    if (!fill_temporary(temp, t, parts)) {
        remove_temporary(made);
        fail(format("Could not write '%s'\r\n", path));
    }
    const removal_held held;
    if (::renameat(t.dir.get(), made.name, t.dir.get(), t.name.c_str()) != 0) {
        const int why = errno;
        ::unlinkat(t.dir.get(), made.name, 0);
        forget_temporary();
        if (t.exists && (why == EPERM || why == EACCES)) {
            // A sticky folder keeps another user's file from being replaced;
            // the converter would have written it where it stands.
            rewrite_in_place(t, parts, path);
            return;
        }
        fail(format("Could not write '%s'\r\n", path));
    }
    forget_temporary();
}

// read_whole_file on a file of a set in memory.
std::string read_memory_file(const memory_files& set, const char* path, input_limit limit) {
    const std::optional<std::string_view> bytes = set.find(path);
    if (!bytes) {
        fail(format("Could not open '%s'\r\n", path));
    }
    if (bytes->size() > limit.bytes) {
        fail_too_large(path, limit);
    }
    return std::string(*bytes);
}

} // namespace

std::string read_whole_file(const char* path, input_limit limit) {
    if (const memory_files* set = memory_files::in_use()) {
        return read_memory_file(*set, path, limit);
    }
    const descriptor in(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0) {
        fail(format("Could not open '%s'\r\n", path));
    }
    std::string bytes;
    bool sized = false;
    struct stat st {};
    if (::fstat(in.get(), &st) == 0 && S_ISREG(st.st_mode)) {
        sized = true;
        if (static_cast<std::uint64_t>(st.st_size) > limit.bytes) {
            fail_too_large(path, limit);
        }
        // One byte more, to see the end of a file that has not grown.
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    }
    // Read straight into the string: a plain file in one read of its size
    // and one byte more (to see its end), anything else in blocks of 64 KiB.
    constexpr std::size_t block = 1 << 16;
    for (;;) {
        const std::size_t at = bytes.size();
        // Never more than one byte past the limit.
        const std::size_t room = limit.bytes + 1 - at;
        const std::size_t spare = bytes.capacity() - at;
        const std::size_t ask = std::min(room, sized && spare > 0 ? spare : block);
        bytes.resize(at + ask);
        const ssize_t n = ::read(in.get(), bytes.data() + at, ask);
        bytes.resize(at + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(format("Could not read '%s'\r\n", path));
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() > limit.bytes) {
            fail_too_large(path, limit);
        }
    }
    return bytes;
}

void write_output_file(const char* path, std::initializer_list<std::string_view> parts) {
    if (memory_files* set = memory_files::in_use()) {
        set->write(path, parts);
        return;
    }
    write_output(path, parts);
}

} // namespace platform
