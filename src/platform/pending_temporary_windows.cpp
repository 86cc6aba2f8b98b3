#include "platform/pending_temporary.h"

#include "platform/windows_text.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace platform {

namespace {

// The hold: taken by the program's thread while it registers, forgets or
// renames the file, and by the control handler's thread for good.
SRWLOCK hold = SRWLOCK_INIT;
int held_depth = 0;
int handler_depth = 0;

// The file to remove, by its full name.
constexpr std::size_t longest_path = 32768;
wchar_t pending[longest_path] = {};
volatile LONG armed = 0;

// Runs on a thread of its own. Removes the temporary file (still open: it was
// opened to be deleted so, and goes when the process closes it) and ends the
// process as Windows' own handler would have: with STATUS_CONTROL_C_EXIT.
BOOL WINAPI remove_temporary_and_end(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    ::AcquireSRWLockExclusive(&hold); // never given back: the process ends
    if (armed != 0) {
        ::DeleteFileW(pending);
    }
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

removal_on_signal::removal_on_signal() {
    if (handler_depth++ == 0) {
        ::SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
    }
}

removal_on_signal::~removal_on_signal() {
    if (--handler_depth == 0) {
        ::SetConsoleCtrlHandler(remove_temporary_and_end, FALSE);
    }
}

removal_held::removal_held() {
    if (held_depth++ == 0) {
        ::AcquireSRWLockExclusive(&hold);
    }
}

removal_held::~removal_held() {
    if (--held_depth == 0) {
        ::ReleaseSRWLockExclusive(&hold);
    }
}

void register_temporary(int, const char* folder, const char* name) {
    const std::wstring path = native_path((std::string(folder) + "/" + name).c_str());
    if (path.size() >= longest_path) {
        armed = 0;
        return;
    }
    std::wmemcpy(pending, path.c_str(), path.size() + 1);
    armed = 1;
}

void forget_temporary() {
    armed = 0;
}

} // namespace platform
