/*
 * Holds the whole-file pieces that do not depend on the system. Each error goes through fail with
 * the message the header gives, and a single string is written as a list of one part.
 */
#include "platform/whole_file.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/whole_file_parts.h"

#include <cstdio>

namespace platform {

std::size_t total_size(parts_list parts) {
    std::size_t n = 0;
    for (const std::string_view p : parts) {
        n += p.size();
    }
    return n;
}

void fail_too_large(const char* path, input_limit limit) {
    fail(format("File '%s' is larger than %zu bytes, the limit for %s\r\n", path, limit.bytes,
                limit.what));
}

void write_directly(const char* path, parts_list parts) {
    std::FILE* out = open_for_writing(path);
    if (out == nullptr) {
        fail(format("Could not open '%s'\r\n", path));
    }
    bool written = true;
    for (const std::string_view p : parts) {
        // After one short write the later parts are skipped, but the file is still closed, and
        // either failure gives the same message.
        written = written && std::fwrite(p.data(), 1, p.size(), out) == p.size();
    }
    if (std::fclose(out) != 0 || !written) {
        fail(format("Could not write '%s'\r\n", path));
    }
}

void refuse_overwriting_input(const char* output, const char* input) {
    if (same_file(output, input)) {
        fail(format("Will not write the output over the input file '%s'\r\n", output));
    }
}

void write_output_file(const char* path, std::string_view bytes) {
    // Wrapped as a list of one part, so both overloads end in the same system-specific writer.
    write_output_file(path, {bytes});
}

} // namespace platform
