// libFuzzer target: the text form of a track, read by txt2trk's reader.
//
// The input is the text. Reading it either fails with one message line
// "File 'fuzz.txt', line L, column C: ..." ending in CR LF, or gives the bytes
// of a track file; then the text trk2txt writes for those bytes must read
// back to exactly the same bytes, and the input text with the change of one
// cell's code written in (tracktext/text_changes.h; the cell and code taken
// from the input, the file grown to it as a painted cell grows a short one)
// must read as the changed track.
#include "platform/failure.h"
#include "support.h"
#include "tracktext/text_changes.h"
#include "tracktext/track_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    try {
        bytes = tracktext::text_to_track(text, "fuzz.txt");
    } catch (const platform::failure& f) {
        const std::string message(f.message.view());
        fuzzsupport::check_console(message);
        check(message.rfind("File 'fuzz.txt', line ", 0) == 0, "message without its place",
              message);
        check(message.find("\r\n") == message.size() - 2, "more than one message line", message);
        return 0;
    }
    const std::string again = tracktext::track_to_text(bytes);
    std::string back;
    try {
        back = tracktext::text_to_track(again, "again.txt");
    } catch (const platform::failure& f) {
        fuzzsupport::broken("the written text does not read back", f.message);
    }
    check(back == bytes, "the written text reads back to other bytes");

    // One code changed, in the first 1801 bytes, where the input says.
    constexpr std::size_t whole_file = 1801;
    const std::size_t offset = (size * 131 + data[size / 2]) % whole_file;
    std::string after = bytes;
    if (offset >= after.size()) {
        after.resize(offset + 1, '\xff');
    }
    after[offset] = static_cast<char>(data[0] ^ 0x5a);
    std::string changed;
    try {
        changed = tracktext::text_with_changes(text, "fuzz.txt", bytes, after);
    } catch (const platform::failure& f) {
        fuzzsupport::broken("the change of a code not written into the text", f.message);
    }
    try {
        back = tracktext::text_to_track(changed, "changed.txt");
    } catch (const platform::failure& f) {
        fuzzsupport::broken("the text with the change does not read", f.message);
    }
    check(back == after, "the text with the change reads as another track");
    return 0;
}
