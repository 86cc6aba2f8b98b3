#include "platform/whole_file.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

namespace {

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

// Writes straight into a device, pipe or other special file.
void write_directly(const char* path, std::string_view bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        fail(format("Could not open '%s'\r\n", path));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        fail(format("Could not write '%s'\r\n", path));
    }
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string read_whole_file(const char* path) {
    std::unique_ptr<std::FILE, file_closer> in(std::fopen(path, "rb"));
    if (!in) {
        fail(format("Could not open '%s'\r\n", path));
    }
    std::string bytes;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        bytes.append(buffer, n);
    }
    if (std::ferror(in.get())) {
        fail(format("Could not read '%s'\r\n", path));
    }
    return bytes;
}

void refuse_overwriting_input(const char* output, const char* input) {
    if (same_file(output, input)) {
        fail(format("Will not write the output over the input file '%s'\r\n", output));
    }
}

void write_output_file(const char* path, std::string_view bytes) {
    struct stat st {};
    const bool exists = ::stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        write_directly(path, bytes);
        return;
    }
    // A link to a regular file keeps being a link: the file it names is
    // replaced.
    std::string target = path;
    if (exists) {
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // A new file beside the target, so that the rename stays on one file
    // system; mkstemp makes it with mode 0600, which is widened to what a
    // plain fopen would have given (or the old file's mode) before it is
    // renamed into place.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        fail(format("Could not open '%s'\r\n", path));
    }
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = write_all(fd, bytes) && ::fchmod(fd, mode) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        fail(format("Could not write '%s'\r\n", path));
    }
}

} // namespace platform
