// The model library's text, read as the converter copies it into a scene
// file: under the text-mode rules of platform/textio.h (carriage returns
// dropped, a byte 26 ends it), in runs, one after the other.
//
// In: the path of the library file (model_library_path where the programs
// run). Out: the runs of its text in file order; put together, they are what a
// scene file holds of the library. Failures, through platform::fail, whatever
// the path (the messages name the library's file, not the path):
//   "Could not open 'mdls4zu'\r\n"   when the file cannot be opened,
//   "Could not read 'mdls4zu'\r\n"   when reading it fails (a folder, an I/O
//                                    error), after the runs read before.
#pragma once

#include "platform/textio.h"

#include <string_view>

namespace driver {

constexpr const char* model_library_path = "src/mdls4zu";

class library_text {
  public:
    // Opens the library at `path`.
    explicit library_text(const char* path);

    // The next run of the text, valid until the next call; empty at its end.
    std::string_view next_run();

  private:
    platform::text_reader in_;
};

} // namespace driver
