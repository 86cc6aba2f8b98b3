/*
 * Converts text between the programs' UTF-8 and Windows' UTF-16 with two calls each: one asks the
 * length, terminator included, and one fills a string of that length. native_path builds on
 * wide_of.
 */
#include "platform/windows_text.h"

#include <windows.h>

#include <vector>

namespace platform {

std::wstring wide_of(const char* utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    // The length counted the terminating null, so an empty input gives n = 1 and an empty string
    // here.
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string utf8_of(const wchar_t* wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring native_path(const char* path) {
    std::wstring name = wide_of(path);
    // A path under MAX_PATH - 12 (248) units, or one already starting "\\?\", goes to Windows as
    // it is.
    if (name.size() < MAX_PATH - 12 || name.rfind(L"\\\\?\\", 0) == 0) {
        return name;
    }
    const DWORD n = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0) {
        return name;
    }
    std::vector<wchar_t> full(n);
    if (::GetFullPathNameW(name.c_str(), n, full.data(), nullptr) == 0) {
        return name;
    }
    std::wstring absolute(full.data());
    // A UNC path loses its two leading backslashes: "\\server\share\f" becomes
    // "\\?\UNC\server\share\f".
    if (absolute.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + absolute.substr(2);
    }
    return L"\\\\?\\" + absolute;
}

} // namespace platform
