/*
 * Keeps files in a map from name to bytes and hands them to C stdio as fopencookie streams: a read
 * stream walks a view of the file's bytes, a write stream appends each chunk stdio passes it to
 * the set by name. A file's bytes either live in its own string or are referred to elsewhere, and
 * `view` points at whichever holds them.
 */
#include "platform/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/types.h>

namespace platform {

namespace {

memory_files* current = nullptr;

// A file of the set opened for reading: its bytes and how far they are read.
struct reading {
    std::string_view bytes;
    std::size_t at = 0;
};

ssize_t read_some(void* cookie, char* buf, std::size_t size) {
    auto* r = static_cast<reading*>(cookie);
    // `at` never passes the end of the bytes, so a read at the end gives 0, which stdio takes as
    // end of file; 10 bytes read 4 at a time give 4, 4, 2, then 0.
    const std::size_t n = std::min(size, r->bytes.size() - r->at);
    std::memcpy(buf, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<ssize_t>(n);
}

int close_reading(void* cookie) {
    delete static_cast<reading*>(cookie);
    return 0;
}

// A file of the set opened for writing.
struct writing {
    memory_files* set;
    std::string name;
};

ssize_t write_some(void* cookie, const char* buf, std::size_t size) {
    auto* w = static_cast<writing*>(cookie);
    // A failed allocation does not unwind through the C library: it becomes a failed write with
    // ENOMEM, which the stream then reports as a write error.
    try {
        w->set->append(w->name, std::string_view(buf, size));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int close_writing(void* cookie) {
    delete static_cast<writing*>(cookie);
    return 0;
}

} // namespace

memory_files* memory_files::in_use() {
    return current;
}

memory_files* memory_files::use(memory_files* set) {
    memory_files* const before = current;
    current = set;
    return before;
}

memory_files::file& memory_files::entry(std::string_view name) {
    const auto found = files_.find(name);
    // The transparent comparator finds a name without building a std::string; only a missing name
    // is copied into a new key.
    return found != files_.end() ? found->second : files_[std::string(name)];
}

char* memory_files::make(std::string_view name, std::size_t size) {
    file& f = entry(name);
    f.owned.assign(size, '\0');
    f.view = f.owned;
    return f.owned.data();
}

void memory_files::refer(std::string_view name, std::string_view bytes) {
    file& f = entry(name);
    std::string().swap(f.owned);
    f.view = bytes;
}

std::optional<std::string_view> memory_files::find(std::string_view name) const {
    const auto found = files_.find(name);
    if (found == files_.end()) {
        return std::nullopt;
    }
    return found->second.view;
}

void memory_files::clear() {
    files_.clear();
}

void memory_files::write(std::string_view name, std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    file& f = entry(name);
    f.owned.clear();
    // Summing the sizes first lets one reservation hold every part, so the appends that follow do
    // not reallocate.
    f.owned.reserve(size);
    for (const std::string_view part : parts) {
        f.owned.append(part);
    }
    f.view = f.owned;
}

void memory_files::append(std::string_view name, std::string_view bytes) {
    file& f = entry(name);
    if (f.owned.data() != f.view.data()) { // bytes held elsewhere: a copy first
        f.owned.assign(f.view);
    }
    f.owned.append(bytes);
    f.view = f.owned;
}

std::FILE* memory_files::open(const char* name, const char* mode) {
    const std::string_view how(mode);
    // Text and binary modes are treated alike: these streams translate no line ends.
    if (how == "rb" || how == "r") {
        const std::optional<std::string_view> bytes = find(name);
        if (!bytes) {
            errno = ENOENT;
            return nullptr;
        }
        auto* r = new reading{*bytes};
        std::FILE* f = ::fopencookie(r, "rb", {read_some, nullptr, nullptr, close_reading});
        if (f == nullptr) {
            delete r;
        }
        return f;
    }
    if (how == "wb" || how == "w") {
        // The file is made empty before the stream exists, so even a run that writes nothing
        // leaves an empty file of that name.
        make(name, 0);
        auto* w = new writing{this, name};
        std::FILE* f = ::fopencookie(w, "wb", {nullptr, write_some, nullptr, close_writing});
        if (f == nullptr) {
            delete w;
        }
        return f;
    }
    errno = EINVAL;
    return nullptr;
}

} // namespace platform
