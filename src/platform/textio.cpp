#include "platform/textio.h"

#include "platform/byte_words.h"

#include "platform/files.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

read_status read_binary_prefix(const char* path, unsigned char* out, std::size_t size,
                               std::size_t& got) {
    got = 0;
    std::FILE* f = open_file(path, "rb");
    if (f == nullptr) {
        return is_unopened_folder(path) ? read_status::read_error : read_status::cannot_open;
    }
    while (got < size) {
        const std::size_t n = std::fread(out + got, 1, size - got, f);
        got += n;
        if (n == 0 || std::ferror(f)) {
            break;
        }
    }
    const bool error = std::ferror(f) != 0;
    std::fclose(f);
    return error ? read_status::read_error : read_status::ok;
}

// ---- text_reader ----------------------------------------------------------

text_reader::~text_reader() {
    close();
}

bool text_reader::open(const char* path) {
    close();
    file_ = open_file(path, "rb");
    if (file_ == nullptr) {
        if (is_unopened_folder(path)) {
            // Opened, as elsewhere, and not to be read.
            pos_ = len_ = 0;
            at_end_ = failed_ = true;
            return true;
        }
        return false;
    }
    // Our buffer is the only one: blocks go straight to the system.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!buffer_) {
        buffer_.reset(new unsigned char[buffer_size]);
    }
    pos_ = len_ = 0;
    at_end_ = failed_ = false;
    return true;
}

void text_reader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool text_reader::fill() {
    if (file_ == nullptr || at_end_) {
        return false;
    }
    pos_ = 0;
    len_ = std::fread(buffer_.get(), 1, buffer_size, file_);
    if (len_ == 0) {
        if (std::ferror(file_)) {
            failed_ = true;
        }
        return false;
    }
    return true;
}

int text_reader::raw_get() {
    if (pos_ == len_ && !fill()) {
        return -1;
    }
    return buffer_[pos_++];
}

int text_reader::get_slow() {
    if (at_end_) {
        return -1;
    }
    int c = raw_get();
    if (c == 13) {
        // The byte after a carriage return takes its place, whatever it is.
        c = raw_get();
    }
    if (c == -1 || c == 26) {
        // Nothing after the end is ever delivered, by get() or read().
        at_end_ = true;
        pos_ = len_ = 0;
        return -1;
    }
    return c;
}

namespace {

// Length of the leading run of `p[0..n)` that holds neither a carriage return
// nor a byte 26: the bytes that a text read delivers unchanged. Both searches
// are memchr scans; the second only covers the run the first one found, so a
// text with many line ends is still scanned once.
std::size_t plain_run(const unsigned char* p, std::size_t n) {
    if (const void* cr = std::memchr(p, 13, n)) {
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - p);
    }
    if (const void* sub = std::memchr(p, 26, n)) {
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(sub) - p);
    }
    return n;
}

} // namespace

std::string_view text_reader::read_run() {
    if (at_end_) {
        return {};
    }
    if (pos_ == len_ && !fill()) {
        at_end_ = true;
        return {};
    }
    const auto* const at = buffer_.get() + pos_;
    const std::size_t k = plain_run(at, len_ - pos_);
    if (k > 0) {
        pos_ += k;
        return {reinterpret_cast<const char*>(at), k};
    }
    // A carriage return with its successor in the buffer: the successor (a
    // 26 there ends the text, the slow way). Any other 13 or 26 goes the slow
    // way, which also refills the buffer for the byte after a 13.
    if (at[0] == 13 && pos_ + 1 < len_ && at[1] != 26) {
        pos_ += 2;
        return {reinterpret_cast<const char*>(at + 1), 1};
    }
    const int c = get_slow();
    if (c < 0) {
        return {};
    }
    slow_byte_ = static_cast<char>(c);
    return {&slow_byte_, 1};
}

// ---- text_writer ----------------------------------------------------------

text_writer::~text_writer() {
    close();
}

bool text_writer::open(const char* path) {
    close();
    size_limit_.emplace();
    file_ = open_for_writing(path);
    if (file_ == nullptr) {
        size_limit_.reset();
        return false;
    }
    // Our buffer is the only one: through the C library's, each block would
    // be written in two system calls.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!buffer_) {
        buffer_.reset(new char[buffer_size]);
    }
    len_ = 0;
    failed_ = false;
    return true;
}

void text_writer::flush() {
    if (len_ > 0 && !failed_) {
        if (std::fwrite(buffer_.get(), 1, len_, file_) != len_) {
            failed_ = true;
        }
    }
    len_ = 0;
}

namespace {

// The eight bytes at `p` into `d`, every line feed as CR LF; returns the end
// of what it stored, which may write up to 8 bytes past it. A word without a
// line feed is stored whole; in a word with line feeds each piece up to one
// is stored (the word shifted down to the piece, only its own bytes
// counted), then CR LF.
char* widen_8(const char* p, char* d) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t lf = byte_words::marks(w, '\n'); // exact: each mark is a line feed
    std::size_t from = 0;                          // first byte of the word not yet stored
    while (lf != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(lf) / 8);
        const std::uint64_t rest = w >> (8 * from); // from <= at <= 7
        std::memcpy(d, &rest, 8);
        d += at - from;
        d[0] = '\r';
        d[1] = '\n';
        d += 2;
        from = at + 1;
        lf &= lf - 1;
    }
    if (from < 8) {
        const std::uint64_t rest = w >> (8 * from);
        std::memcpy(d, &rest, 8);
        d += 8 - from;
    }
    return d;
}

#if defined(__SSE2__)
// The same for the sixteen bytes at `p`, where the machine compares them at
// once (every x86-64): a piece is stored as the sixteen bytes from where it
// starts, so up to 31 bytes from `p` are read, and up to 16 past the end
// stored.
char* widen_16(const char* p, char* d) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
    std::size_t from = 0; // first byte of the block not yet stored
    while (lf != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(lf));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)));
        d += at - from;
        d[0] = '\r';
        d[1] = '\n';
        d += 2;
        from = at + 1;
        lf &= lf - 1;
    }
    if (from < 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)));
        d += 16 - from;
    }
    return d;
}
#endif

} // namespace

void text_writer::write(std::string_view text) {
    // Each line feed goes out as CR LF, the text taken in blocks of sixteen
    // or eight bytes (widen_16, widen_8) and its last bytes one by one. The
    // buffer keeps `slack` bytes free for the stores of one block and is
    // flushed when they run out, so its size is fixed whatever the length of
    // `text`.
    constexpr std::size_t slack = 64;
    const char* p = text.data();
    const char* const end = p + text.size();
    char* const base = buffer_.get();
    char* const limit = base + buffer_size - slack;
    char* d = base + len_;
    const auto make_room = [&] {
        if (d > limit) {
            len_ = static_cast<std::size_t>(d - base);
            flush();
            d = base;
        }
    };
#if defined(__SSE2__)
    for (; end - p >= 32; p += 16) { // widen_16 reads up to 31 bytes ahead
        make_room();
        d = widen_16(p, d);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            make_room();
            d = widen_8(p, d);
        }
    }
    for (; p != end; ++p) {
        make_room();
        if (*p == '\n') {
            *d++ = '\r';
        }
        *d++ = *p;
    }
    len_ = static_cast<std::size_t>(d - base);
}

char* text_writer::room(std::size_t size) {
    if (buffer_size - len_ < size) {
        flush();
    }
    return buffer_.get() + len_;
}

bool text_writer::close() {
    if (file_ == nullptr) {
        return !failed_;
    }
    flush();
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    size_limit_.reset();
    return !failed_;
}

} // namespace platform
