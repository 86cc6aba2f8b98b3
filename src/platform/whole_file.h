// Whole files in and out, for the tools that read an input in one go and make
// their output complete before they write it (as opposed to the converter,
// which streams its scene).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The most bytes a program reads of one input, and the input's kind as a
// message names it ("a scene file").
struct input_limit {
    std::size_t bytes;
    const char* what;
};

// Every byte of the file `path`, read in binary, when it holds at most
// `limit.bytes` bytes. Fails through platform::fail with
//   "Could not open '<path>'\r\n"   when it cannot be opened,
//   "Could not read '<path>'\r\n"   when reading fails (a directory, an I/O
//                                   error),
//   "File '<path>' is larger than <limit.bytes> bytes, the limit for
//    <limit.what>\r\n"              when it holds more.
// A regular file that is too large is refused by its size, before anything is
// read; a device or pipe (/dev/zero, /dev/stdin) is read up to one byte past
// the limit and no further. Memory never grows past the limit.
std::string read_whole_file(const char* path, input_limit limit);

// Refuses, with "Will not write the output over the input file
// '<output>'\r\n", an output path that names the input file (under any
// spelling or through a link): writing it would destroy the input.
void refuse_overwriting_input(const char* output, const char* input);

// Writes `bytes` (or the `parts` one after the other) to `path`, giving the
// converter's answer wherever the path is not a plain file of its own:
//
// - The file standard output writes to (/dev/stdout, or the file standard
//   output is redirected to, also with >>) is written through standard
//   output, behind what was written there already; it is never emptied or
//   replaced. Any other device, pipe or special file (/dev/null, /dev/full, a
//   named pipe) is opened and written directly, like fopen(path, "wb"), and
//   never replaced or removed.
// - A symbolic link is written through, also a dangling one (its target is
//   created); the link itself stays.
// - A regular file (or the missing file) at the end of the links is written
//   whole into a new temporary file in the same folder, which then takes its
//   place in one rename: a failed run leaves it as it was (missing, or with
//   its old contents) and removes nothing but its own temporary file. The
//   temporary name is the file's name, cut short where needed so that it
//   fits the folder's longest file name, followed by a dot and six random
//   letters and digits. The new file keeps the old one's mode (and owner,
//   where the run may set it); a new file has mode 0666 less the umask.
//   Other hard links to the old file keep the old contents: it is a new file
//   that takes the name.
// - An existing file that may not be written (mode 0444 for an ordinary
//   user) is not replaced: "Could not open".
// - An existing file that may be written, in a folder that cannot take the
//   temporary file (a read-only folder, or a sticky one whose file belongs to
//   another user), is written in place, as the converter writes it: room for
//   the new contents is reserved first, so that a full disk or a file-size
//   limit leaves the old contents untouched; only an input/output error in
//   the middle of the write can leave the file part old, part new.
//
// While the temporary file exists, SIGINT, SIGTERM and SIGHUP (unless they
// are ignored) remove it before they end the process as they would have
// (platform/pending_temporary.h); a file-size limit makes the write fail
// instead of ending the process (platform/file_size_limit.h), which removes
// the temporary file too.
//
// Fails through platform::fail with "Could not open '<path>'\r\n" when the
// file cannot be created or opened, among them a name longer than its folder
// takes (it is never cut short to fit), and with "Could not write
// '<path>'\r\n" when writing, flushing, closing or renaming fails.
void write_output_file(const char* path, std::string_view bytes);
void write_output_file(const char* path, std::initializer_list<std::string_view> parts);

} // namespace platform
