// The temporary file that an output is written to before it takes its name
// (platform::write_output_file), and what removes it when the run is
// interrupted.
//
// While a `removal_on_signal` lives, an interruption removes the registered
// temporary file, if any, before it ends the process as it would have
// without it:
// - on Linux SIGINT, SIGTERM and SIGHUP (those the process does not ignore),
//   in a signal handler;
// - on Windows Ctrl-C, Ctrl-Break and the closing of the console, in a
//   console control handler, which Windows runs on a thread of its own;
// - in the programs run by Node.js, which cannot handle a signal while their
//   code runs (Node.js takes signals on its event loop), the main thread,
//   while the program runs on a worker thread (src/wasm/node_launcher.js):
//   these functions tell it which file, and the hold is a lock it respects.
// In the JavaScript module, which takes no signals, they do nothing.
//
// Registering and forgetting the file, and whatever must not be cut in two by
// an interruption (the rename that ends the temporary file's life), happen
// while a `removal_held` lives: an interruption that comes then waits for its
// end. Both may nest; the outermost one counts. One thread only.
#pragma once

namespace platform {

class removal_on_signal {
  public:
    removal_on_signal();
    removal_on_signal(const removal_on_signal&) = delete;
    removal_on_signal& operator=(const removal_on_signal&) = delete;
    ~removal_on_signal();
};

class removal_held {
  public:
    removal_held();
    removal_held(const removal_held&) = delete;
    removal_held& operator=(const removal_held&) = delete;
    ~removal_held();
};

// The longest file name that can be registered, and so made (bytes).
constexpr int max_temporary_name = 255;

// Registers the file `name` (at most max_temporary_name bytes) in the folder
// opened as `dir` (a descriptor on Linux; Windows goes by the path), whose
// path is `folder` ("dir/", or "." for the working directory), as the one an
// interruption removes. Only while a removal_held lives.
void register_temporary(int dir, const char* folder, const char* name);

// No file is to be removed any more. Only while a removal_held lives.
void forget_temporary();

} // namespace platform
