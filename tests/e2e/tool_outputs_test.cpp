// Output paths, end to end: every program writes its output file through one
// writer (platform::write_output_file for the four tools, the converter's
// scene writer for trk2scene), and each case here gives the converter's
// answer for all five: a write-protected file, a read-only folder, the
// longest names, links, standard output as the output, devices and pipes, a
// file-size limit and a signal while the file is written. The expected
// contents are those of the same run into a plain new file.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::run_result;
using testsupport::scratch_dir;
using testsupport::write_file;

const std::string header = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                           "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                           "clfactors 1.0 1.0 1.0\r\n";
// Our library format, with the two models the converter places here.
const std::string library = "models 2\nmodel 5 five\ncolour 1 2 3\nbox -4 -4 0 4 4 1\nend\n"
                            "model 118 plate\ncolour 9 9 9\nbox -16 -16 -1 16 16 0\nend\n";

// A program and the input it reads (in the scratch folder); the converter
// also reads src/zuxlist and src/mdls4zu there.
struct program {
    const char* name;
    std::string binary;
    const char* input;
    bool writes_in_place; // the converter; the tools replace the file
};

const std::vector<program>& programs() {
    static const std::vector<program> all = {
        {"trk2scene", testsupport::binary_path(), "in.trk", true},
        {"scene2svg", testsupport::program(SCENE2SVG_BIN), "s.scene", false},
        {"scene2gltf", testsupport::program(SCENE2GLTF_BIN), "s.scene", false},
        {"trk2txt", testsupport::program(TRK2TXT_BIN), "in.trk", false},
        {"txt2trk", testsupport::program(TXT2TRK_BIN), "t.txt", false},
    };
    return all;
}

// A folder with every input, open to every user, and a copy of each program
// that every user may run; `expected` holds what each program writes into a
// plain new file and what it prints then.
class Outputs : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(dir / "src/zuxlist", "n 7 t 5 r 0\n");
        write_file(dir / "src/mdls4zu", library);
        testsupport::track_bytes t;
        t.set_element(1, 30, 7);
        write_file(dir / "in.trk", t.bytes);
        write_file(dir / "s.scene", header + crlf(library) + "objects 2\r\n" +
                                        "118 -20.050 380.000 380.000 0 0 0.000 1 0\r\n" +
                                        "5 -20.000 -100.000 -100.000 0 0 0.000 1 0\r\n");
        std::string text = "trk2scene-track 1\nelements\n";
        for (int layer = 0; layer < 2; ++layer) {
            for (int r = 1; r <= 30; ++r) {
                text += "0";
                for (int c = 2; c <= 30; ++c) {
                    text += " 0";
                }
                text += "\n";
            }
            text += layer == 0 ? "terrain\n" : "";
        }
        write_file(dir / "t.txt", text);
        for (const program& p : programs()) {
            fs::copy_file(p.binary, dir / p.name);
        }
        open_to_all(dir.path());
        if (locked_out_user() != -1) {
            cannot_lock_out =
                testsupport::why_user_cannot_run(locked_out_user(), "./trk2scene", dir.path());
        }
        for (const program& p : programs()) {
            const run_result r = run(p, "plain.out");
            ASSERT_EQ(r.status, 0) << p.name << ": " << r.output;
            expected_file.push_back(read_file(dir / "plain.out"));
            expected_console.push_back(r.output);
            fs::remove(dir / "plain.out");
        }
    }

    static std::string crlf(const std::string& text) {
        std::string out;
        for (const char c : text) {
            out += c == '\n' ? "\r\n" : std::string(1, c);
        }
        return out;
    }

    static void open_to_all(const std::string& root) {
        fs::permissions(root, fs::perms::all);
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            fs::permissions(e.path(), fs::perms::all);
        }
    }

    // Runs `p` on its input into `output`, through bash with `redirect`
    // behind it, as the user `uid`; `before` runs first in the same shell.
    run_result run(const program& p, const std::string& output, const std::string& redirect = "",
                   int uid = -1, const std::string& before = "") {
        return testsupport::run_shell(before + "exec ./" + p.name + " " + p.input + " '" + output +
                                          "' " + redirect,
                                      dir.path(), uid);
    }

    // Files the tests lock against a user are locked against "nobody" when
    // the tests run as root (root may write anything), else against the
    // test's own user.
    static int locked_out_user() {
        return ::geteuid() == 0 && testsupport::run_as_another_user() ? 65534 : -1;
    }

    // Runs program `i` into `output` (under dir) as the user `uid` and checks
    // that it printed and wrote what a plain run does, into the file that
    // stood there (the same inode); `after` is that file's state then.
    void expect_written_in_place(std::size_t i, const std::string& output, int uid,
                                 struct stat& after) {
        struct stat before {};
        ASSERT_EQ(::stat((dir / output).c_str(), &before), 0);
        const run_result r = run(programs()[i], output, "", uid);
        EXPECT_EQ(r.output, expected_console[i]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir / output), expected_file[i]);
        ASSERT_EQ(::stat((dir / output).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written where it stands";
    }

    std::size_t entries(const std::string& folder) const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
            ++n;
        }
        return n;
    }

    scratch_dir dir;
    // Why the user that files are locked against cannot run the programs
    // here, for the tests that run them so to skip with; "" when it can.
    std::string cannot_lock_out;
    std::vector<std::string> expected_file;
    std::vector<std::string> expected_console;
};

TEST_F(Outputs, AWriteProtectedFileIsNotReplaced) {
    if (!cannot_lock_out.empty()) {
        GTEST_SKIP() << cannot_lock_out;
    }
    const int uid = locked_out_user();
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        write_file(dir / "kept.out", "precious");
        fs::permissions(dir / "kept.out",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const run_result r = run(p, "kept.out", "", uid);
        EXPECT_EQ(r.output, "Could not open 'kept.out'\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir / "kept.out"), "precious");
        fs::permissions(dir / "kept.out", fs::perms::all);
    }
}

TEST_F(Outputs, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    if (::geteuid() == 0 && !testsupport::run_as_another_user()) {
        GTEST_SKIP() << "a folder is read-only only for another user than root, which these "
                        "programs cannot be run as";
    }
    if (!cannot_lock_out.empty()) {
        GTEST_SKIP() << cannot_lock_out;
    }
    const int uid = locked_out_user();
    fs::create_directory(dir / "ro");
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        fs::permissions(dir / "ro", fs::perms::all);
        write_file(dir / "ro/out", "an older and longer content than some outputs have");
        fs::permissions(dir / "ro/out", fs::perms::all);
        if (uid != -1) {
            ASSERT_EQ(
                ::chown((dir / "ro/out").c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)),
                0);
        }
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        struct stat after {};
        ASSERT_NO_FATAL_FAILURE(expect_written_in_place(i, "ro/out", uid, after));
        EXPECT_EQ(entries(dir / "ro"), 1u);
    }
}

// A sticky folder (as /tmp is) lets only a file's owner replace it: another
// user's file there that the run may write is written where it stands, as
// the converter writes every scene, though the folder takes new files.
TEST_F(Outputs, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
    if (::geteuid() != 0 || !testsupport::run_as_another_user()) {
        GTEST_SKIP() << "needs root, to give a file to one user and run the programs as another";
    }
    if (!cannot_lock_out.empty()) {
        GTEST_SKIP() << cannot_lock_out;
    }
    const int runner = locked_out_user(); // nobody
    const int owner = 1;                  // daemon
    fs::create_directory(dir / "sticky");
    fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        write_file(dir / "sticky/out", "an older and longer content than some outputs have");
        fs::permissions(dir / "sticky/out", fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::group_write |
                                                fs::perms::others_read | fs::perms::others_write);
        ASSERT_EQ(::chown((dir / "sticky/out").c_str(), static_cast<uid_t>(owner),
                          static_cast<gid_t>(owner)),
                  0);
        struct stat after {};
        ASSERT_NO_FATAL_FAILURE(expect_written_in_place(i, "sticky/out", runner, after));
        EXPECT_EQ(after.st_uid, static_cast<uid_t>(owner)) << "still its owner's";
        EXPECT_EQ(entries(dir / "sticky"), 1u) << "no temporary file left";
        fs::remove(dir / "sticky/out");
    }
}

TEST_F(Outputs, TheLongestNamesAreWritten) {
    // 252 bytes: the temporary name of the old writer (the name and seven
    // more) did not fit; 255 is the longest a folder takes. A temporary name
    // keeps the name's first 248 bytes (255 less ".XXXXXX"), which here end
    // inside a character: byte 248 of "a" and 124 or 127 "é" (two bytes
    // each) is the second of an "é", of 85 "€" (three bytes) the third.
    std::string e_acute;
    std::string euro;
    for (int i = 0; i < 127; ++i) {
        e_acute += "\xc3\xa9";
        euro += i < 85 ? "\xe2\x82\xac" : "";
    }
    std::vector<std::string> names = {std::string(252, 'n'), std::string(255, 'n'),
                                      "a" + e_acute.substr(0, 248), "a" + e_acute, euro};
    if (testsupport::programs_run_by_wine()) {
        // Windows counts a name's length in UTF-16 units (255 at most), and
        // cuts its temporary names so; Wine keeps them on Linux as UTF-8,
        // where a folder takes 255 bytes: there the temporary name of a
        // name of 249 bytes of "é" (125 units) is 256 bytes, which only
        // Wine's mapping refuses.
        names.resize(2);
    }
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        for (const std::string& name : names) {
            SCOPED_TRACE(name.size());
            const std::size_t before = entries(dir.path());
            const run_result r = run(p, name);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(read_file(dir / name), expected_file[i]);
            fs::remove(dir / name);
            EXPECT_EQ(entries(dir.path()), before);
        }
    }
}

TEST_F(Outputs, ANameThatIsNotUtf8IsWrittenAsGivenOrRefused) {
    if (testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Wine turns a name's bytes into Windows' UTF-16 by its own code page";
    }
    // "o" and the byte 0xE9 (é in Latin-1), which is no UTF-8: the native
    // programs write the file of that very name; under Node.js, which takes
    // arguments as UTF-8 text and would name another file, the programs
    // refuse it and write nothing.
    const std::string name = "o\xe9.out";
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        const std::size_t before = entries(dir.path());
        const run_result r = run(p, name);
        if (testsupport::programs_run_by_nodejs()) {
            EXPECT_EQ(r.output, "Argument 2 is not UTF-8: under Node.js a name must be UTF-8 "
                                "text\r\n");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(entries(dir.path()), before) << "no file made";
        } else {
            EXPECT_EQ(r.output, expected_console[i]);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(read_file(dir / name), expected_file[i]);
            fs::remove(dir / name);
        }
    }
}

TEST_F(Outputs, ANameLongerThanTheFolderTakesIsRefusedNeverCut) {
    // 256 and 300 bytes: one more than a name may have, and many more. Cut
    // to 255 such a name would be another file's, which must keep its
    // contents.
    const std::string kept(255, 'c');
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        for (const std::size_t length : {256, 300}) {
            write_file(dir / kept, "KEEP");
            const std::string name(length, 'c');
            const std::size_t before = entries(dir.path());
            const run_result r = run(p, name);
            EXPECT_EQ(r.output, "Could not open '" + name + "'\r\n");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(read_file(dir / kept), "KEEP");
            EXPECT_EQ(entries(dir.path()), before);
        }
    }
}

TEST_F(Outputs, ADanglingLinkIsWrittenThrough) {
    if (testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Wine shows a dangling Linux link to Windows programs as no file at all "
                        "(on Windows such a link is replaced by the output: docs/windows.md)";
    }
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        fs::create_symlink("target.out", dir / "link.out");
        const run_result r = run(p, "link.out");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(fs::is_symlink(dir / "link.out"));
        EXPECT_EQ(read_file(dir / "target.out"), expected_file[i]);
        fs::remove(dir / "link.out");
        fs::remove(dir / "target.out");
    }
}

TEST_F(Outputs, HardLinksAsDocumented) {
    // The converter writes the file where it stands, so every name of it
    // shows the new contents; the tools write a new file that takes the
    // name, so another name keeps the old contents (docs/formats.md).
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        write_file(dir / "out", "old");
        fs::create_hard_link(dir / "out", dir / "other");
        const run_result r = run(p, "out");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir / "out"), expected_file[i]);
        EXPECT_EQ(read_file(dir / "other"), p.writes_in_place ? expected_file[i] : "old");
        fs::remove(dir / "out");
        fs::remove(dir / "other");
    }
}

TEST_F(Outputs, StandardOutputsFileGetsTheOutputBehindWhatItHolds) {
    if (!testsupport::linux_device_files()) {
        GTEST_SKIP() << "names standard output as /dev/stdout, Linux's device file, which these "
                        "programs do not have";
    }
    // /dev/stdout is the file standard output writes to: the output goes in
    // behind what the file held (">>") or what the run printed before, and
    // what the run prints after it follows it; nothing is replaced.
    write_file(dir / "log", "");
    const std::size_t files = entries(dir.path());
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        write_file(dir / "log", "earlier lines\n");
        const run_result appended = run(p, "/dev/stdout", ">> log");
        EXPECT_EQ(appended.status, 0);
        EXPECT_EQ(read_file(dir / "log"),
                  "earlier lines\n" + expected_file[i] + expected_console[i]);

        write_file(dir / "log", "emptied by the shell");
        const run_result emptied = run(p, "/dev/stdout", "> log");
        EXPECT_EQ(emptied.status, 0);
        EXPECT_EQ(read_file(dir / "log"), expected_file[i] + expected_console[i]);

        // Opened for reading and writing (1<>): the file is not emptied, so
        // what it held beyond the new bytes stays behind them.
        const std::string longer(expected_file[i].size() + expected_console[i].size() + 5, '.');
        write_file(dir / "log", longer);
        const run_result kept = run(p, "/dev/stdout", "1<> log");
        EXPECT_EQ(kept.status, 0);
        EXPECT_EQ(read_file(dir / "log"), expected_file[i] + expected_console[i] + ".....");

        const run_result piped = run(p, "/dev/stdout", "| cat");
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.output, expected_file[i] + expected_console[i]);
        EXPECT_EQ(entries(dir.path()), files) << "no file made or left beside the log";
    }
}

TEST_F(Outputs, DevicesAndPipesAreWrittenDirectly) {
    // The null device is NUL on Windows; named pipes and /dev/full are Linux's.
    const bool linux = testsupport::linux_device_files();
    const std::string null_device = linux ? "/dev/null" : "NUL";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        // The null device while standard output is a file: neither is touched.
        write_file(dir / "log", "log\n");
        const run_result null = run(p, null_device, ">> log");
        EXPECT_EQ(null.status, 0);
        EXPECT_EQ(read_file(dir / "log"), "log\n" + expected_console[i]);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        EXPECT_FALSE(file_exists(dir / "NUL"));
        if (!linux) {
            continue;
        }
        // A named pipe: what its reader gets is the output.
        const run_result r =
            testsupport::run_shell("cat fifo > got & ./" + std::string(p.name) + " " + p.input +
                                       " fifo; s=$?; wait; exit $s",
                                   dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, expected_console[i]);
        EXPECT_EQ(read_file(dir / "got"), expected_file[i]);
        EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
        // /dev/full: a device that takes nothing.
        const run_result full = run(p, "/dev/full");
        EXPECT_EQ(full.output, "Could not write '/dev/full'\r\n");
        EXPECT_EQ(full.status, 1);
    }
}

TEST_F(Outputs, AFileSizeLimitFailsTheConvertersWriteWhereItStands) {
    if (testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Windows has no file-size limit, and Wine ends by Linux's SIGXFSZ";
    }
    // The converter writes its scene in place: at a limit of 1 KiB (ulimit
    // -f 1) the run says so, and the file holds the scene's first 1024 bytes:
    // the lighting header and the start of a library of 2 KiB (a comment
    // line in front of ours), its line ends written as CR LF.
    const program& p = programs()[0];
    const std::string long_library = "# " + std::string(2000, 'x') + "\n" + library;
    write_file(dir / "src/mdls4zu", long_library);
    const std::string scene_start = (header + crlf(long_library)).substr(0, 1024);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "an older file" : "a new file");
        if (existed) {
            write_file(dir / "out", "old");
        }
        const run_result r = run(p, "out", "", -1, "ulimit -f 1; ");
        EXPECT_EQ(r.output, "Could not write 'out'\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir / "out"), scene_start);
        fs::remove(dir / "out");
    }
}

TEST_F(Outputs, AFileSizeLimitFailsTheRunAndLeavesNothing) {
    if (testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Windows has no file-size limit, and Wine ends by Linux's SIGXFSZ";
    }
    // Every output here is larger than 1 KiB but that of txt2trk (1801
    // bytes, still larger): the write stops at the limit, the run says so,
    // and neither the file nor a temporary one is left.
    for (std::size_t i = 1; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        ASSERT_GT(expected_file[i].size(), 1024u);
        const std::size_t before = entries(dir.path());
        const run_result r = run(p, "out", "", -1, "ulimit -f 1; ");
        EXPECT_EQ(r.output, "Could not write 'out'\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(entries(dir.path()), before);
        // An older file stays as it was.
        write_file(dir / "out", "old");
        EXPECT_EQ(run(p, "out", "", -1, "ulimit -f 1; ").status, 1);
        EXPECT_EQ(read_file(dir / "out"), "old");
        fs::remove(dir / "out");
    }
}

TEST_F(Outputs, AFileSizeLimitOnStandardOutputFailsTheRun) {
    if (!testsupport::linux_device_files()) {
        GTEST_SKIP() << "names standard output as /dev/stdout, Linux's device file, which these "
                        "programs do not have";
    }
    // Standard output redirected to a file, and the output named
    // /dev/stdout: at a limit of 1 KiB the output stops after its first
    // 1024 bytes, and so does the message that says so, which has no room
    // left; the run ends with status 1, not by SIGXFSZ (status 153 from the
    // shell). The converter's scene is made larger than 1 KiB by a library
    // of 2 KiB (a comment line in front of ours).
    write_file(dir / "src/mdls4zu", "# " + std::string(2000, 'x') + "\n" + library);
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        const std::string whole =
            i == 0 ? header + crlf("# " + std::string(2000, 'x') + "\n" + library)
                   : expected_file[i];
        ASSERT_GT(whole.size(), 1024u);
        const run_result r = run(p, "/dev/stdout", "> log", -1, "ulimit -f 1; ");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir / "log"), whole.substr(0, 1024));
        fs::remove(dir / "log");
    }
}

TEST_F(Outputs, InPlaceTheOldContentsSurviveAFileSizeLimit) {
    if (testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Windows has no file-size limit, and Wine ends by Linux's SIGXFSZ";
    }
    // Room for the new contents is reserved before the old are touched.
    if (!cannot_lock_out.empty()) {
        GTEST_SKIP() << cannot_lock_out;
    }
    const int uid = locked_out_user();
    fs::create_directory(dir / "ro");
    for (std::size_t i = 1; i < programs().size(); ++i) {
        const program& p = programs()[i];
        SCOPED_TRACE(p.name);
        fs::permissions(dir / "ro", fs::perms::all);
        write_file(dir / "ro/out", "old");
        fs::permissions(dir / "ro/out", fs::perms::all);
        if (uid != -1) {
            ASSERT_EQ(
                ::chown((dir / "ro/out").c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)),
                0);
        }
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        const run_result r = run(p, "ro/out", "", uid, "ulimit -f 1; ");
        EXPECT_EQ(r.output, "Could not write 'ro/out'\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir / "ro/out"), "old");
    }
}

TEST_F(Outputs, TrackTextWillNotWriteOverTheElementList) {
    // trk2txt reads src/zuxlist as well as the track; the converter refuses
    // such a path too.
    const std::string list = read_file(dir / "src/zuxlist");
    fs::create_symlink("src/zuxlist", dir / "list-link");
    for (const char* path : {"src/zuxlist", "./src/../src/zuxlist", "list-link"}) {
        SCOPED_TRACE(path);
        const run_result r = run(programs()[3], path);
        EXPECT_EQ(r.output,
                  "Will not write the output over the input file '" + std::string(path) + "'\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir / "src/zuxlist"), list);
    }
}

// ---- A signal while the temporary file exists ------------------------------

// A scene whose picture takes some 20 MB, so that writing it takes long
// enough to stop the program in the middle (10 MB for the sanitized
// programs, which take many times longer to draw it but write as fast).
std::string big_scene() {
#ifdef TRK2SCENE_SANITIZED
    constexpr int objects = 100000;
#else
    constexpr int objects = 200000;
#endif
    std::string scene = header + "models 0\r\nobjects " + std::to_string(objects) + "\r\n";
    for (int i = 0; i < objects; ++i) {
        scene += std::to_string(i % 7) + " 0 " + std::to_string(i % 640) + " " +
                 std::to_string(i / 640) + " 0 0 0 1 0\r\n";
    }
    return scene;
}

// scene2svg drawing big.scene into big.svg in `dir`, with the signal
// `ignored` (0: none) ignored as a shell ignores it (`nohup`, `trap '' HUP`),
// stopped as soon as its temporary file appears. `temporary` is that file's
// name; empty when the file was renamed before the stop took hold, and the
// program has then been let go on and waited for.
struct stopped_run {
    pid_t pid = -1;
    std::string temporary;
};

stopped_run stop_while_writing(const scratch_dir& dir, const std::string& scene2svg,
                               int ignored = 0) {
    stopped_run run;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) {
        ADD_FAILURE() << "inotify";
        return run;
    }
    run.pid = ::fork();
    if (run.pid == 0) {
        if (ignored != 0) {
            ::signal(ignored, SIG_IGN);
        }
        if (::chdir(dir.path().c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(scene2svg.c_str(), scene2svg.c_str(), "big.scene", "big.svg",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pollfd ready{watch, POLLIN, 0};
    const bool created = ::poll(&ready, 1, 120000) == 1;
    ::kill(run.pid, SIGSTOP);
    ::close(watch);
    if (!created) {
        ::kill(run.pid, SIGKILL);
        ::waitpid(run.pid, nullptr, 0);
        ADD_FAILURE() << "no file created within two minutes";
        run.pid = -1;
        return run;
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("big.svg.", 0) == 0) {
            run.temporary = name;
        }
    }
    if (run.temporary.empty()) {
        ::kill(run.pid, SIGCONT);
        ::waitpid(run.pid, nullptr, 0);
    }
    return run;
}

// Sends `sig` to the stopped run, lets it go on and waits for it; its
// status as waitpid gives it.
int signal_and_wait(const stopped_run& run, int sig) {
    ::kill(run.pid, sig);
    ::kill(run.pid, SIGCONT);
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    return status;
}

std::size_t entries_in(const scratch_dir& dir) {
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
    }
    return files;
}

TEST(OutputSignals, SigintSigtermAndSighupRemoveTheTemporaryFile) {
    scratch_dir dir;
    write_file(dir / "big.scene", big_scene());
    const std::string scene2svg = testsupport::program(SCENE2SVG_BIN);
    // Windows knows Ctrl-C (and Ctrl-Break, and the console closed), which
    // Wine makes of SIGINT; the process then ends with STATUS_CONTROL_C_EXIT,
    // 0xC000013A, whose low byte, 0x3A, Wine gives as its exit status.
    const bool windows = testsupport::programs_run_by_wine();
    const std::vector<int> signals =
        windows ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP};
    for (const int sig : signals) {
        SCOPED_TRACE(sig);
        // The program is stopped as soon as its temporary file appears, the
        // signal sent, and the program let go on; tries again when the file
        // was renamed before the stop took hold.
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            const stopped_run run = stop_while_writing(dir, scene2svg);
            ASSERT_NE(run.pid, -1);
            caught = !run.temporary.empty();
            if (caught) {
                const int status = signal_and_wait(run, sig);
                if (windows) {
                    // (Or it finished first: the control handler runs on a
                    // thread of its own, and the program may end before it
                    // does, its file whole, checked below.)
                    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                                          file_exists(dir / "big.svg");
                    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0x3a || finished))
                        << "ended as by Ctrl-C, status " << status;
                } else {
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
                        << "ended by the signal, as it would have been";
                }
                EXPECT_FALSE(file_exists(dir / run.temporary)) << run.temporary;
                if ((testsupport::programs_run_by_nodejs() || windows) &&
                    file_exists(dir / "big.svg")) {
                    // Node.js takes a signal on its event loop, Windows runs
                    // a console's control handler on a thread of its own,
                    // both a moment after the signal comes; the program may
                    // rename its file in that moment: as if the signal had
                    // come a moment later. The file is then whole.
                    const std::string svg = read_file(dir / "big.svg");
                    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
                } else {
                    EXPECT_FALSE(file_exists(dir / "big.svg"));
                }
            }
            fs::remove(dir / "big.svg");
        }
        EXPECT_TRUE(caught) << "never caught the program while it wrote";
        EXPECT_EQ(entries_in(dir), 1u) << "the scene alone";
    }
}

// A signal that the program was started with ignored stays ignored while it
// writes: `nohup scene2svg ...` goes on when the terminal hangs up, and
// writes its whole picture.
TEST(OutputSignals, AnIgnoredSignalStaysIgnored) {
    if (testsupport::programs_run_by_nodejs() || testsupport::programs_run_by_wine()) {
        GTEST_SKIP() << "Node.js sets every signal it takes back to its default action when it "
                        "starts, and Windows has no SIGHUP or SIGTERM";
    }
    scratch_dir dir;
    write_file(dir / "big.scene", big_scene());
    const std::string scene2svg = testsupport::program(SCENE2SVG_BIN);
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            const stopped_run run = stop_while_writing(dir, scene2svg, sig);
            ASSERT_NE(run.pid, -1);
            caught = !run.temporary.empty();
            if (caught) {
                const int status = signal_and_wait(run, sig);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "went on to the end, status " << status;
                EXPECT_TRUE(file_exists(dir / "big.svg") &&
                            read_file(dir / "big.svg").ends_with("</svg>\n"))
                    << "the whole picture";
                EXPECT_FALSE(file_exists(dir / run.temporary)) << run.temporary;
            }
            fs::remove(dir / "big.svg");
        }
        EXPECT_TRUE(caught) << "never caught the program while it wrote";
        EXPECT_EQ(entries_in(dir), 1u) << "the scene alone";
    }
}

} // namespace
