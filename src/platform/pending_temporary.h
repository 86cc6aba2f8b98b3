// The temporary file that an output is written to before it takes its name
// (platform::write_output_file), and the signals that remove it.
//
// While a `removal_on_signal` lives, SIGINT, SIGTERM and SIGHUP (those the
// process does not ignore) remove the registered temporary file, if any,
// before they end the process as they would have without it. Registering and
// forgetting the file, and whatever must not be cut in two by such a signal
// (the rename that ends the temporary file's life), happen while a
// `removal_held` lives: a signal that comes then waits for its end.
//
// Natively this is a signal handler. The programs run by Node.js cannot
// handle a signal while their code runs (Node.js takes signals on its event
// loop), so there the program runs on a worker thread and the main thread
// takes the signal and removes the file (src/wasm/node_programs.js); these
// functions tell it which file, and the hold is a lock it respects. In the
// JavaScript module, which takes no signals, they do nothing.
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

namespace platform {

// The signals that remove the temporary file.
constexpr int removal_signals[] = {SIGINT, SIGTERM, SIGHUP};

class removal_on_signal {
  public:
    removal_on_signal();
    removal_on_signal(const removal_on_signal&) = delete;
    removal_on_signal& operator=(const removal_on_signal&) = delete;
    ~removal_on_signal();

  private:
    struct sigaction old_[std::size(removal_signals)]{};
    bool replaced_[std::size(removal_signals)] = {};
};

class removal_held {
  public:
    removal_held();
    removal_held(const removal_held&) = delete;
    removal_held& operator=(const removal_held&) = delete;
    ~removal_held();

  private:
    sigset_t old_{};
};

// The longest file name that can be registered, and so made.
constexpr int max_temporary_name = 255;

// Registers the file `name` (at most max_temporary_name bytes) in the folder
// opened as `dir`, whose path is `folder` ("dir/", or "." for the working
// directory), as the one a signal removes. Only while a removal_held lives.
void register_temporary(int dir, const char* folder, const char* name);

// No file is to be removed any more. Only while a removal_held lives.
void forget_temporary();

} // namespace platform
