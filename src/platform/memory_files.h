// Files held in the program's own memory in place of the system's, for a
// program that runs other programs inside itself and hands them their files
// as bytes.
//
// While a set is in use (memory_files::use), every file that the platform
// layer opens, reads, writes or compares by name is the set's file of that
// name: open_file, open_for_writing and same_file (platform/files.h),
// read_whole_file, refuse_overwriting_input and write_output_file
// (platform/whole_file.h), and through them read_binary_prefix and the text
// reader and writer (platform/textio.h). A name is compared byte for byte as a
// whole: the set has no folders, links, devices or permissions.
//
// - Reading a name the set lacks fails as for a missing file ("Could not
//   open"); reading a file of the set gives its bytes, with the same results
//   and messages as the same bytes in a file on the system (the size limits
//   of read_whole_file among them).
// - Writing a name makes that file of the set, empty at first, or empties the
//   one there; a write gives its bytes to the file at once, and a failed run
//   may leave a partial file there (the set is the caller's to look at and to
//   clear, not the user's).
// - Two names are the same file when they are the same name and the set has
//   it.
//
// Only the POSIX side of the platform layer consults the set (the programs
// that use one run there). A set is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class memory_files {
  public:
    memory_files() = default;
    memory_files(const memory_files&) = delete;
    memory_files& operator=(const memory_files&) = delete;

    // The set in use, or null when the files are the system's.
    static memory_files* in_use();
    // Puts `set` in use (null: the system's files again); returns the set
    // that was in use before.
    static memory_files* use(memory_files* set);

    // Makes the file `name` with room for exactly `size` bytes, to be filled
    // by the caller, and returns where they start (a file there before is
    // replaced).
    char* make(std::string_view name, std::size_t size);
    // Makes the file `name` hold `bytes`, which the caller keeps unchanged
    // and alive while the set has the file; no copy is made.
    void refer(std::string_view name, std::string_view bytes);
    // The bytes of the file `name`, or nothing when the set lacks it.
    std::optional<std::string_view> find(std::string_view name) const;
    // Forgets every file, and gives back their memory.
    void clear();

    // Opens the file `name` like fopen(name, mode) with mode "rb" or "wb"
    // (null for a missing file read, or another mode).
    std::FILE* open(const char* name, const char* mode);
    // Makes the file `name` hold the `parts` one after the other.
    void write(std::string_view name, std::initializer_list<std::string_view> parts);
    // Adds `bytes` to the end of the file `name` (made empty where missing).
    void append(std::string_view name, std::string_view bytes);

  private:
    struct file {
        std::string owned;     // the bytes, when the set holds them
        std::string_view view; // the bytes, wherever they are
    };
    file& entry(std::string_view name);
    std::map<std::string, file, std::less<>> files_;
};

} // namespace platform
