#include "platform/whole_file.h"

#include "platform/failure.h"
#include "platform/files.h"

namespace platform {

void refuse_overwriting_input(const char* output, const char* input) {
    if (same_file(output, input)) {
        fail(format("Will not write the output over the input file '%s'\r\n", output));
    }
}

void write_output_file(const char* path, std::string_view bytes) {
    write_output_file(path, {bytes});
}

} // namespace platform
