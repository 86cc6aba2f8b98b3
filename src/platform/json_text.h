// Text as the contents of a JSON string, for the tools that write JSON by
// hand (the glTF export's node names, the track editor's facts).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `t` with a quote and a backslash escaped. Only for text that holds no
// control character (a model's name, a piece's name: their readers refuse
// one), which JSON would want escaped too.
inline std::string json_text(std::string_view t) {
    std::string out;
    for (const char c : t) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace platform
