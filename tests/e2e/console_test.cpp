// End-to-end runs of the programs whose console has gone away: standard
// output a pipe whose reader closed before the start, or no standard output at
// all. The console only carries reports; the output file and the exit status
// must be exactly those of a run with a console, and nothing is said on
// standard error. An output file that is the lost console itself cannot be
// written, and the run fails.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::gone_console;
using testsupport::read_file;
using testsupport::run_result;
using testsupport::scratch_dir;
using testsupport::track_bytes;
using testsupport::write_file;

const std::string scene2svg = testsupport::program(SCENE2SVG_BIN);
const std::string scene2gltf = testsupport::program(SCENE2GLTF_BIN);
const std::string trk2txt = testsupport::program(TRK2TXT_BIN);
const std::string txt2trk = testsupport::program(TXT2TRK_BIN);

const std::string header = "ambient 0.5\r\n"
                           "headlight 0.3\r\n"
                           "directional 0.5\r\n"
                           "lightdir -1.0 0.4 0.6\r\n"
                           "background 140 180 210\r\n"
                           "clfactors 1.0 1.0 1.0\r\n";

// One start element (code 9, model 8, not turned) on cell (3, 28): x 4, y 4,
// that is 64, 64 in the scene. It lands at z -2, x -1.5, y 20, so the offsets
// are x -1.5 - 64 = -65.5 and y 20 - 64 = -44; the leading line stands at
// 480 - 65.5, 480 - 44, z -2 - 0.05. The run prints "Rotated 0.00 degrees".
const std::string list_text = "n 9 t 8 r 0\n";
const std::string library_text = "model one\n";
const std::string scene_text = header + "model one\r\n" +
                               "objects 2\r\n"
                               "118 -2.050 414.500 436.000 0 0 0.000 1 0\r\n"
                               "8 -2.000 -1.500 20.000 0 0 0.000 1 0\r\n";

void make_inputs(const scratch_dir& dir, bool with_library = true) {
    track_bytes t;
    t.set_element(3, 28, 9);
    write_file(dir / "in.trk", t.bytes);
    write_file(dir / "src/zuxlist", list_text);
    if (with_library) {
        write_file(dir / "src/mdls4zu", library_text);
    }
}

struct console_case {
    const char* name;
    gone_console how;
};

const console_case consoles[] = {
    {"a reader that has gone", gone_console::reader_closed},
    {"a closed standard output", gone_console::closed},
};

TEST(LostConsole, ConverterWritesTheWholeScene) {
    for (const console_case& c : consoles) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        make_inputs(dir);
        const run_result r = testsupport::run_without_console(
            {testsupport::binary_path(), "in.trk", "out.scene"}, dir.path(), c.how);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "") << "nothing on standard error";
        EXPECT_EQ(read_file(dir / "out.scene"), scene_text);
    }
}

TEST(LostConsole, ConverterFailsWithTheStatusOfItsFile) {
    for (const console_case& c : consoles) {
        SCOPED_TRACE(c.name);
        // Without the model library the scene holds the lighting header alone
        // and the run fails; its message is lost with the console.
        scratch_dir dir;
        make_inputs(dir, false);
        const run_result r = testsupport::run_without_console(
            {testsupport::binary_path(), "in.trk", "out.scene"}, dir.path(), c.how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(read_file(dir / "out.scene"), header);
    }
}

// Every program that writes an output file, each with an input of the folder
// that make_inputs_for_every_program fills, which it converts without a fault.
struct writer_case {
    const char* name;
    std::string program;
    const char* input;
};

std::vector<writer_case> writers() {
    return {
        {"trk2scene", testsupport::binary_path(), "in.trk"},
        {"scene2svg", scene2svg, "s.scene"},
        {"scene2gltf", scene2gltf, "s.scene"},
        {"trk2txt", trk2txt, "in.trk"},
        {"txt2trk", txt2trk, "in.txt"},
    };
}

void make_inputs_for_every_program(const scratch_dir& dir) {
    make_inputs(dir);
    write_file(dir / "s.scene", scene_text);
    const run_result text = testsupport::run_program({trk2txt, "in.trk", "in.txt"}, dir.path());
    ASSERT_EQ(text.status, 0) << text.output;
}

TEST(LostConsole, OutputFileThatIsTheLostStandardOutputFails) {
    // The same run into an ordinary file succeeds, so the failure is that of
    // the output file alone: it goes to a console that nobody reads (a pipe
    // whose reader has gone, or none at all), and the run says so with its
    // status. Standard error stays silent.
    if (!testsupport::linux_device_files()) {
        GTEST_SKIP() << "names the console as /dev/stdout and /dev/fd/1, Linux's device files, "
                        "which these programs do not have";
    }
    scratch_dir dir;
    make_inputs_for_every_program(dir);
    for (const writer_case& w : writers()) {
        for (const console_case& c : consoles) {
            if (c.how == gone_console::closed && testsupport::programs_run_by_nodejs()) {
                continue; // a closed standard output is /dev/null there
            }
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            fs::remove(dir / "out");
            const run_result ordinary =
                testsupport::run_without_console({w.program, w.input, "out"}, dir.path(), c.how);
            EXPECT_EQ(ordinary.status, 0);
            EXPECT_EQ(ordinary.output, "");
            EXPECT_TRUE(testsupport::file_exists(dir / "out"));
            for (const char* console_path : {"/dev/stdout", "/dev/fd/1"}) {
                SCOPED_TRACE(console_path);
                const run_result r = testsupport::run_without_console(
                    {w.program, w.input, console_path}, dir.path(), c.how);
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.output, "");
            }
        }
    }
}

TEST(LostConsole, OutputFileOnAClosedStandardErrorFails) {
    // Standard error closed (`2>&-`) and named as the output file: the file
    // cannot be written, and the console, still there, tells so last.
    if (testsupport::programs_run_by_nodejs()) {
        GTEST_SKIP() << "Node.js opens /dev/null on a closed standard error before the "
                        "program starts";
    }
    if (!testsupport::linux_device_files()) {
        GTEST_SKIP() << "names standard error as /dev/stderr, Linux's device file, which these "
                        "programs do not have";
    }
    scratch_dir dir;
    make_inputs_for_every_program(dir);
    const std::string message = "Could not write '/dev/stderr'\r\n";
    for (const writer_case& w : writers()) {
        SCOPED_TRACE(w.name);
        const run_result r = testsupport::run_shell(
            "'" + w.program + "' " + w.input + " /dev/stderr 2>&-", dir.path());
        EXPECT_EQ(r.status, 1);
        ASSERT_GE(r.output.size(), message.size()) << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message);
    }
}

TEST(LostConsole, PreviewWritesTheSameFileAsWithAConsole) {
    scratch_dir dir;
    write_file(dir / "s.scene", scene_text);
    const run_result with_console =
        testsupport::run_program({scene2svg, "s.scene", "seen.svg"}, dir.path());
    ASSERT_EQ(with_console.status, 0);
    const std::string svg = read_file(dir / "seen.svg");
    for (const console_case& c : consoles) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "p.svg");
        const run_result r =
            testsupport::run_without_console({scene2svg, "s.scene", "p.svg"}, dir.path(), c.how);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(read_file(dir / "p.svg"), svg);
    }
}

TEST(LostConsole, PreviewFailsWithStatusOneAndNoFile) {
    const std::vector<std::vector<std::string>> runs = {
        {scene2svg, "missing.scene", "p.svg"}, // its message is lost
        {scene2svg},                           // so is the usage
    };
    for (const console_case& c : consoles) {
        for (const std::vector<std::string>& args : runs) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(args.size()) + " words");
            scratch_dir dir;
            const run_result r = testsupport::run_without_console(args, dir.path(), c.how);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.output, "");
            EXPECT_FALSE(testsupport::file_exists(dir / "p.svg"));
        }
    }
}

} // namespace

namespace {

TEST(ClosedStandardInput, ReadsAsAnEmptyFile) {
    // A standard input closed at the start is opened on /dev/null
    // (platform/console.h): /dev/stdin then reads as an empty file, and the
    // files a run opens do not take its number.
    scratch_dir dir;
    const run_result text = testsupport::run_shell(
        "exec '" + std::string(TXT2TRK_BIN) + "' /dev/stdin out.trk <&-", dir.path());
    EXPECT_EQ(text.output, "File '/dev/stdin', line 1, column 1: expected the header "
                           "'trk2scene-track 1', found the end of the file\r\n");
    EXPECT_EQ(text.status, 1);
    EXPECT_FALSE(testsupport::file_exists(dir / "out.trk"));
    // An empty track file is a track all the same: its text says so.
    const run_result track = testsupport::run_shell(
        "exec '" + std::string(TRK2TXT_BIN) + "' /dev/stdin out.txt <&-", dir.path());
    EXPECT_EQ(track.status, 0);
    EXPECT_NE(read_file(dir / "out.txt").find("\nsize 0\n"), std::string::npos);
}

} // namespace
