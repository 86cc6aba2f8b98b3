// libFuzzer target: the text form of a track, read by txt2trk's reader.
//
// The input is the text. Reading it either fails with one message line
// "File 'fuzz.txt', line L, column C: ..." ending in CR LF, or gives the bytes
// of a track file; then the text trk2txt writes for those bytes must read
// back to exactly the same bytes.
#include "platform/failure.h"
#include "support.h"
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
    return 0;
}
