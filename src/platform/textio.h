// File access under the text-mode rules the data files were written for.
//
// Reading a text file: a carriage return (13) is dropped and the byte after it
// is delivered in its place, without that byte being tested for a carriage
// return again; a byte 26 ends the file just like its physical end, also when
// it follows a carriage return; a carriage return that is the last byte of the
// file is dropped. Writing a text file: every line feed goes out as carriage
// return and line feed. Binary reads deliver every byte unchanged.
//
// All files are read and written in blocks; a read error is told apart from
// the end of the file, and a write error is remembered until `close`.
#pragma once

#include "platform/file_size_limit.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

enum class read_status { ok, cannot_open, read_error };

// Reads up to `size` bytes of the file at `path` unchanged into `out` and
// stores their number in `got`; a shorter file is not an error.
read_status read_binary_prefix(const char* path, unsigned char* out, std::size_t size,
                               std::size_t& got);

class text_reader {
  public:
    text_reader() = default;
    text_reader(const text_reader&) = delete;
    text_reader& operator=(const text_reader&) = delete;
    ~text_reader();

    // Opens `path` for reading; false when it cannot be opened.
    bool open(const char* path);

    // The next byte (0..255) of the text, or -1 at its end or on a read error.
    int get() {
        if (pos_ < len_) {
            const unsigned char c = buffer_[pos_];
            if (c != 13 && c != 26) {
                ++pos_;
                return c;
            }
        }
        return get_slow();
    }

    // The next bytes of the text, as many as lie in the reader's buffer up to
    // the next carriage return or byte 26, without copying them: valid until
    // the next call. Empty only at the end of the text or on a read error.
    std::string_view read_run();

    // True once a read failed for another reason than the end of the file.
    bool failed() const { return failed_; }

    void close();

  private:
    int get_slow();
    int raw_get();
    bool fill();

    static constexpr std::size_t buffer_size = 1 << 16;
    std::FILE* file_ = nullptr;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
    char slow_byte_ = 0; // the run of one byte that get_slow() gave
};

class text_writer {
  public:
    text_writer() = default;
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;
    // Flushes and closes a file that is still open (the way out on an error).
    ~text_writer();

    // Creates or empties `path`; false when it cannot be opened. Until the
    // file is closed, a write past the file-size limit fails (and `close`
    // says so) instead of ending the process.
    bool open(const char* path);

    void write(std::string_view text);
    void put(char c) { write(std::string_view(&c, 1)); }
    // For text made in place whose lines already end in carriage return and
    // line feed: `room` gives room for `size` bytes (at most 4096) straight
    // in the writer's buffer, and `commit` then writes the bytes made there up
    // to `end` as they are (a line feed among them too). Nothing else may be
    // written in between.
    char* room(std::size_t size);
    void commit(const char* end) { len_ = static_cast<std::size_t>(end - buffer_.get()); }

    // Flushes and closes; false when any write or the close failed.
    bool close();

  private:
    void flush();

    static constexpr std::size_t buffer_size = 1 << 16;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t len_ = 0;
    bool failed_ = false;
    std::optional<writes_fail_at_file_size_limit> size_limit_;
};

} // namespace platform
