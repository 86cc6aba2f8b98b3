// A program's command line, its arguments in UTF-8 on every system.
//
// File names are UTF-8 throughout the programs (platform/files.h opens them
// so). On Linux that is what main is given. On Windows the C runtime gives
// main its arguments in the ANSI code page, where a name in another script
// comes out as question marks; there a command_line takes the arguments from
// the wide command line instead (as CommandLineToArgvW splits it) and turns
// each into UTF-8, argv[0] as it was typed.
#pragma once

#include <string>
#include <vector>

namespace platform {

class command_line {
  public:
    // From main's own arguments, which it hands on where they are UTF-8.
    command_line(int argc, char** argv);
    command_line(const command_line&) = delete;
    command_line& operator=(const command_line&) = delete;

    int argc() const { return argc_; }
    // NULL-terminated, as main's; valid as long as this object.
    char** argv() const { return argv_; }

  private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
    int argc_ = 0;
    char** argv_ = nullptr;
};

} // namespace platform
