/*
 * On Windows, replaces main's arguments with the wide command line converted to UTF-8; elsewhere,
 * or when that split fails, main's own argc and argv are kept.
 */
#include "platform/command_line.h"

#ifdef _WIN32
#include "platform/windows_text.h"

#include <windows.h>

#include <shellapi.h>
#endif

namespace platform {

command_line::command_line(int argc, char** argv) : argc_(argc), argv_(argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        arguments_.push_back(utf8_of(wide[i]));
    }
    ::LocalFree(wide);
    // The pointers are taken only after every string is in place, since adding strings can move
    // them.
    for (std::string& a : arguments_) {
        pointers_.push_back(a.data());
    }
    pointers_.push_back(nullptr);
    argc_ = count;
    argv_ = pointers_.data();
#endif
}

} // namespace platform
