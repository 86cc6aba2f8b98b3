// Helpers shared by the tests: scratch directories, files as bytes, and runs
// of the converter in-process or as the real binary.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A fresh, empty directory that is removed with everything in it at the end.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    // `path()` + "/" + `name`.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes `bytes` to `path` exactly, creating parent directories.
void write_file(const std::string& path, const std::string& bytes);
// The whole file as bytes; fails the test when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

struct run_result {
    int status = -1;    // exit status (or -1 when the process did not exit)
    std::string output; // every byte written to standard output
};

// Runs `argv` (argv[0] found on PATH unless it holds a slash) in directory
// `cwd`, collecting its standard output, and its standard error too when
// `with_errors`; as the user `uid` when it is not -1 (needs root).
run_result run_program(std::vector<std::string> argv, const std::string& cwd,
                       bool with_errors = false, int uid = -1);

// How standard output of a run has gone away.
enum class gone_console {
    reader_closed, // a pipe whose reading end was closed before the start
    closed,        // no standard output at all (`>&-`)
};

// Runs `argv` like run_program, with standard output gone away as `how`;
// `output` holds what the run wrote to standard error.
run_result run_without_console(std::vector<std::string> argv, const std::string& cwd,
                               gone_console how);

// Runs the real trk2scene binary with `args` (argv[1]...) in directory `cwd`,
// and checks that every line it prints is one that the DIAGNOSTICS section of
// its manual page (docs/man/trk2scene.1.in) lists: so every message an
// end-to-end test sees is documented. Runs whose standard output carries the
// scene go through run_shell or run_program instead.
run_result run_binary(const std::vector<std::string>& args, const std::string& cwd);

// Runs `command` with bash -c in directory `cwd`, as the user `uid` when
// it is not -1 (the test must then run as root).
run_result run_shell(const std::string& command, const std::string& cwd, int uid = -1);

// Runs the converter in-process with argv = {"trk2scene", args...} in
// directory `cwd`, capturing its console output.
run_result run_in_process(const std::vector<std::string>& args, const std::string& cwd);

// The program to run for the one built at `built`: that program itself, or,
// when the environment variable TRK2SCENE_TEST_PROGRAMS names a folder, the
// program of the same name in that folder, so that the end-to-end tests hold
// another build's programs to the very same expectations. What runs them is
// TRK2SCENE_TEST_PROGRAMS_RUN_BY: "node" (the default), the programs of the
// WebAssembly build, the name with ".js" behind it; "wine", the Windows
// build's, run by Wine through a script of the program's own name.
std::string program(const std::string& built);

// Whether `program` gives the WebAssembly build's programs (run by Node.js).
// Node.js opens /dev/null on a standard stream that is closed when it starts,
// before any code of the program runs: for them a closed standard output or
// error is /dev/null, which takes what is written to it.
bool programs_run_by_nodejs();

// Whether `program` gives the Windows build's programs (run by Wine).
bool programs_run_by_wine();

// Whether the programs under test see Linux's device files as Linux has them
// (/dev/stdout, /dev/stdin, /dev/fd/N, /dev/full, pipes made by the shell's
// <(...)): not the Windows build's, for which these are no names of Windows
// (Wine opens some of them as files of its own, and writes to /dev/full
// without an error). Tests of them are left out for those programs.
bool linux_device_files();

// Whether the programs under test can be run as another user (tests of
// permissions run them as "nobody"): not the Windows build's, which Wine runs
// only for the user who owns its Windows folder (its prefix).
bool run_as_another_user();

// Why the user `uid` cannot run `program` (a command line for bash, such as
// "./trk2scene" for a copy in the folder) in the folder `dir`, as run_shell
// runs it: "" when it can (its usage message comes back), else what came
// back instead. A folder that the user cannot enter from the root (a
// private TMPDIR, a checkout closed to others) stops every program run so;
// the tests of permissions skip with this reason there.
std::string why_user_cannot_run(int uid, const std::string& program, const std::string& dir);

// The name of the program run as `program` gives it, as its usage message
// shows it (argv[0]): that path; for the Windows build's programs, which Wine
// starts by their Windows names, the full name of the .exe beside the folder
// of their scripts, on Wine's drive Z: (the root of the Linux files).
std::string name_in_usage(const std::string& program);

// Path of the real binary (through `program`) and of the source tree.
std::string binary_path();
std::string source_dir();

// A track file image: 1801 bytes, every element code `element` and every
// terrain code `terrain`, with helpers to set single cells (c, r in 1..30).
struct track_bytes {
    std::string bytes;
    explicit track_bytes(unsigned char element = 0, unsigned char terrain = 0);
    void set_element(int c, int r, unsigned char code);
    void set_terrain(int c, int r, unsigned char code);
};

} // namespace testsupport
