/*
 * Opens the model library and hands out its text run by run, ending the run through platform::fail
 * on error.
 */
#include "driver/library_text.h"

#include "platform/failure.h"

namespace driver {

library_text::library_text(const char* path) {
    if (!in_.open(path)) {
        platform::fail("Could not open 'mdls4zu'\r\n");
    }
}

std::string_view library_text::next_run() {
    const std::string_view run = in_.read_run();
    // An empty run is the normal end unless the reader reports a failure.
    if (run.empty() && in_.failed()) {
        platform::fail("Could not read 'mdls4zu'\r\n");
    }
    return run;
}

} // namespace driver
