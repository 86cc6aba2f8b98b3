/*
 * Implements the helpers the tests share: scratch directories, whole-file reads and writes, and
 * several ways of running programs. run_program and run_without_console fork a child whose
 * standard streams go into pipes; exec_in changes the child's folder and user before the exec, and
 * collect reads a pipe to its end before it waits for the child's status. run_shell and run_binary
 * are built on run_program, and run_binary also checks each printed line against the manual's
 * DIAGNOSTICS list. run_in_process calls driver::run directly, with the console captured and the
 * working directory switched for the call. The environment variables TRK2SCENE_TEST_PROGRAMS and
 * TRK2SCENE_TEST_PROGRAMS_RUN_BY decide which build's programs program() names.
 */
#include "support/testsupport.h"

#include "driver/run.h"
#include "platform/failure.h"
#include "support/manual.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

scratch_dir::scratch_dir() {
    // mkdtemp rewrites the trailing X characters in place, which is why the string's own buffer is
    // passed.
    std::string pattern = (fs::temp_directory_path() / "trk2scene-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
    }
    // When mkdtemp fails, path_ still holds the pattern with its X characters.
    path_ = pattern;
}

scratch_dir::~scratch_dir() {
    // Only the error_code forms are used, so the destructor never throws; the first error ends the
    // walk.
    std::error_code ec;
    // Give back any permissions a test took away, then remove everything.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The permissions are added when an entry is visited, before the iterator's next step
        // descends into it, so a directory made unreadable can be entered and emptied.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
    const fs::path p(path);
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path());
    }
    // Write failures, and a failed open, both leave the stream failed, so a single check after the
    // write catches either.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream s;
    // An empty file gives an empty string.
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    return fs::exists(path);
}

namespace {

// The folder of the other build's programs, and what runs them: "node"
// (the default) or "wine".
const char* other_programs() {
    const char* folder = std::getenv("TRK2SCENE_TEST_PROGRAMS");
    // An empty value counts the same as an unset one.
    return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

bool run_by(const char* runner) {
    const char* by = std::getenv("TRK2SCENE_TEST_PROGRAMS_RUN_BY");
    // Both runner checks are false when no folder is given, so the native build counts as neither
    // Node.js nor Wine.
    return other_programs() != nullptr &&
           std::string(by != nullptr && *by != '\0' ? by : "node") == runner;
}

} // namespace

std::string program(const std::string& built) {
    const char* folder = other_programs();
    if (folder == nullptr) {
        return built;
    }
    const std::string name = (fs::path(folder) / fs::path(built).filename()).string();
    // For example, built "/b/trk2scene" with folder "/w" gives "/w/trk2scene.js" under Node.js and
    // "/w/trk2scene" under Wine.
    return run_by("node") ? name + ".js" : name;
}

bool programs_run_by_nodejs() {
    return run_by("node");
}

bool programs_run_by_wine() {
    return run_by("wine");
}

bool linux_device_files() {
    return !programs_run_by_wine();
}

bool run_as_another_user() {
    return !programs_run_by_wine();
}

std::string why_user_cannot_run(int uid, const std::string& program, const std::string& dir) {
    // Runs the program without arguments; `exec` makes it replace bash, and 2>&1 brings its error
    // output into what comes back.
    const run_result r = run_shell("exec " + program + " 2>&1", dir, uid);
    // rfind with position 0 tests for a prefix: a run that reached the usage message exits 1 and
    // starts with it.
    if (r.status == 1 && r.output.rfind("Wrong number of parameters\r\n", 0) == 0) {
        return "";
    }
    return "user " + std::to_string(uid) + " cannot run " + program + " in " + dir + " (status " +
           std::to_string(r.status) + "): " + r.output.substr(0, 300);
}

std::string name_in_usage(const std::string& program) {
    if (!programs_run_by_wine()) {
        return program;
    }
    const fs::path script(program);
    // For example, "/w/bin/trk2scene" gives "/w/trk2scene.exe", resolved through weakly_canonical,
    // and then "Z:\w\trk2scene.exe" once its slashes are turned.
    std::string name = "Z:" + fs::weakly_canonical(script.parent_path().parent_path() /
                                                   (script.filename().string() + ".exe"))
                                  .string();
    for (char& c : name) {
        c = c == '/' ? '\\' : c;
    }
    return name;
}

std::string binary_path() {
    return program(TRK2SCENE_BIN);
}
std::string source_dir() {
    return TRK2SCENE_SOURCE_DIR;
}

namespace {

// In the child: changes to `cwd`, to the user `uid` unless it is -1, and runs
// `argv_store`; never returns.
[[noreturn]] void exec_in(std::vector<std::string>& argv_store, const std::string& cwd, int uid) {
    // 127 and 126 follow the shell's codes for a command that could not be found or run, so
    // collect reports them as ordinary exit statuses.
    if (::chdir(cwd.c_str()) != 0) {
        ::_exit(127);
    }
    // The group is set first, because once the user id has dropped root, setgid would no longer be
    // allowed; the group takes the same number as the user.
    if (uid != -1 &&
        (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0)) {
        ::_exit(126);
    }
    std::vector<char*> argv;
    for (auto& a : argv_store) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// In the parent: everything the child `pid` writes into `fd` up to its end,
// and the child's exit status.
run_result collect(int fd, pid_t pid) {
    run_result result;
    char buf[4096];
    ssize_t n;
    // Reading ends at end of file, which comes only when every copy of the pipe's write end is
    // closed, the parent's included.
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A child ended by a signal gives -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

} // namespace

namespace {

// NODE_OPTIONS as another user can follow it: every file it names after
// --require copied into a folder that every user may read (once per test
// program), since the checkout it comes from may be closed to others.
const std::string& node_options_for_another_user() {
    // Both statics are built once, on the first call, and the copies live until the test program
    // ends, so every later run can use them.
    static scratch_dir copies;
    static const std::string options = [] {
        const char* given = std::getenv("NODE_OPTIONS");
        std::istringstream words(given != nullptr ? given : "");
        std::string result;
        std::string word;
        bool file_next = false;
        int n = 0;
        // Each word after --require or -r is replaced by its copy; the number in front keeps apart
        // two files of the same name. For example, "--require /home/x/setup.js" becomes "--require
        // <scratch>/0-setup.js".
        while (words >> word) {
            if (file_next) {
                const fs::path copy =
                    fs::path(copies.path()) /
                    (std::to_string(n++) + "-" + fs::path(word).filename().string());
                // The non-error_code forms throw on failure.
                fs::copy_file(word, copy);
                fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read |
                                          fs::perms::others_read);
                word = copy.string();
            }
            file_next = word == "--require" || word == "-r";
            result += (result.empty() ? "" : " ") + word;
        }
        // mkdtemp made the folder for its owner only; other users need read and search permission
        // to reach the copies.
        fs::permissions(copies.path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        return result;
    }();
    return options;
}

} // namespace

run_result run_program(std::vector<std::string> argv_store, const std::string& cwd,
                       bool with_errors, int uid) {
    const std::string* node_options = nullptr;
    // The options are worked out in the parent before the fork, and only when the child changes
    // user.
    if (uid != -1 && std::getenv("NODE_OPTIONS") != nullptr) {
        node_options = &node_options_for_another_user();
    }
    int pipefd[2];
    if (::pipe(pipefd) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        if (with_errors) {
            ::dup2(pipefd[1], 2);
        }
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        if (node_options != nullptr) {
            ::setenv("NODE_OPTIONS", node_options->c_str(), 1);
        }
        exec_in(argv_store, cwd, uid);
    }
    ::close(pipefd[1]);
    return collect(pipefd[0], pid);
}

run_result run_without_console(std::vector<std::string> argv_store, const std::string& cwd,
                               gone_console how) {
    int console[2];
    int errors[2];
    if (::pipe(console) != 0 || ::pipe(errors) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // Nobody will ever read what goes to standard output.
    ::close(console[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (how == gone_console::reader_closed) {
            ::dup2(console[1], 1);
        } else {
            ::close(1);
        }
        ::dup2(errors[1], 2);
        ::close(console[1]);
        ::close(errors[0]);
        ::close(errors[1]);
        exec_in(argv_store, cwd, -1);
    }
    ::close(console[1]);
    ::close(errors[1]);
    // Only standard error is read, so `output` holds the error text.
    return collect(errors[0], pid);
}

run_result run_binary(const std::vector<std::string>& args, const std::string& cwd) {
    std::vector<std::string> argv{binary_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    run_result r = run_program(std::move(argv), cwd);
    // The manual is parsed once for each test program.
    static const std::vector<listed_message> listed =
        manual_messages(source_dir() + "/docs/man/trk2scene.1.in");
    // Only standard output is checked, since standard error is not captured here; the status comes
    // back unchanged.
    for (const std::string& line : output_lines(r.output)) {
        EXPECT_GE(find_message(listed, line), 0)
            << "trk2scene printed a line that its manual page does not list under "
               "DIAGNOSTICS: "
            << line;
    }
    return r;
}

run_result run_shell(const std::string& command, const std::string& cwd, int uid) {
    return run_program({"/bin/bash", "-c", command}, cwd, false, uid);
}

run_result run_in_process(const std::vector<std::string>& args, const std::string& cwd) {
    const fs::path previous = fs::current_path();
    fs::current_path(cwd);
    std::vector<std::string> argv_store{"trk2scene"};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_store) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    run_result result;
    std::string* before = platform::capture_console(&result.output);
    // argc counts the arguments without the trailing null pointer.
    result.status = driver::run(static_cast<int>(argv_store.size()), argv.data());
    platform::capture_console(before);
    fs::current_path(previous);
    return result;
}

track_bytes::track_bytes(unsigned char element, unsigned char terrain)
    : bytes(1801, static_cast<char>(element)) {
    for (std::size_t i = 901; i < 1801; ++i) {
        bytes[i] = static_cast<char>(terrain);
    }
    bytes[900] = 0;
}

void track_bytes::set_element(int c, int r, unsigned char code) {
    // Element rows are stored from row 30 down: (1, 30) is index 0 and (30, 1) is 30 * 29 + 29 =
    // 899.
    bytes[static_cast<std::size_t>(30 * (30 - r) + (c - 1))] = static_cast<char>(code);
}

void track_bytes::set_terrain(int c, int r, unsigned char code) {
    // Terrain rows are stored in order: (1, 1) is 901 and (30, 30) is 901 + 870 + 29 = 1800.
    bytes[static_cast<std::size_t>(901 + 30 * (r - 1) + (c - 1))] = static_cast<char>(code);
}

} // namespace testsupport
