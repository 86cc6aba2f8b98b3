// What a file-size limit (ulimit -f, RLIMIT_FSIZE) does to a write.
//
// A process that does not handle SIGXFSZ is ended by it at the first write
// past the limit: no message, status 153, a partial file. Every program writes
// its output file while a `writes_fail_at_file_size_limit` lives, so that the
// write fails instead (EFBIG, or a short write up to the limit) and the run
// reports it like any failed write ("Could not write '<path>'\r\n", status 1).
// (Windows has no such limit and no such signal: there it does nothing.)
#pragma once

namespace platform {

// For its lifetime SIGXFSZ is ignored; the disposition in force before comes
// back at the end of the outermost one. Lifetimes may nest; one thread only.
class writes_fail_at_file_size_limit {
  public:
    writes_fail_at_file_size_limit();
    writes_fail_at_file_size_limit(const writes_fail_at_file_size_limit&) = delete;
    writes_fail_at_file_size_limit& operator=(const writes_fail_at_file_size_limit&) = delete;
    ~writes_fail_at_file_size_limit();
};

} // namespace platform
