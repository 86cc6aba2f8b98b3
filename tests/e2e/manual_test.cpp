// The manual pages against the programs: every message that the DIAGNOSTICS
// section of trk2scene(1) and scene2svg(1) lists is one the program prints,
// found here by running the real binary on an input made to give it. (The
// other direction, that every line the converter prints in an end-to-end test
// is listed, is checked by testsupport::run_binary on every run.)
#include "support/manual.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::listed_message;
using testsupport::scratch_dir;
using testsupport::track_bytes;
using testsupport::write_file;

namespace {

// Stands for a directory where a file is expected.
const std::string directory = "<directory>";

// Writes `content` to `path`: a directory for `directory`, nothing for none.
void place(const std::string& path, const std::optional<std::string>& content) {
    if (!content) {
        return;
    }
    if (*content == directory) {
        fs::create_directories(path);
    } else {
        write_file(path, *content);
    }
}

// Marks the messages of `listed` that the lines of `output` are instances of.
void mark(const std::vector<listed_message>& listed, const std::string& output,
          std::vector<bool>& seen) {
    for (const std::string& line : testsupport::output_lines(output)) {
        const int i = testsupport::find_message(listed, line);
        if (i >= 0) {
            seen[static_cast<std::size_t>(i)] = true;
        }
    }
}

void expect_all_seen(const std::vector<listed_message>& listed, const std::vector<bool>& seen) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(seen[i]) << "listed but printed by no case: " << listed[i].text;
    }
}

TEST(Manual, EveryConverterMessageIsPrinted) {
    // The start element (code 9, model 8) on cell (3, 28).
    track_bytes with_start;
    with_start.set_element(3, 28, 9);

    struct message_case {
        const char* name;
        std::optional<std::string> list;
        std::optional<std::string> library = "lib\n";
        std::vector<std::string> args;
        std::string output;
        int status = 1;
    };
    const std::string a32(32, 'a');
    const std::vector<std::string> normal = {"in.trk", "out.scene"};
    const std::vector<message_case> cases = {
        {"a start element", "n 9 t 8 r 0\n", "lib\n", normal, "Rotated 0.00 degrees\r\n", 0},
        // 4294967290 wraps to -6 quarter turns: quarter index -1.
        {"a start turned by a negative quarter index", "n 9 t 8 r 4294967290\n", "lib\n", normal,
         "Some error\r\nRotated -90.00 degrees\r\n", 0},
        {"no rotation keyword", "n 4 t 7", "lib\n", normal, "Some error\r\n"},
        {"one argument",
         "",
         "lib\n",
         {"in.trk"},
         "Wrong number of parameters\r\nExample: " + testsupport::binary_path() +
             " input.trk output\r\n"},
        {"a missing track",
         "",
         "lib\n",
         {"none.trk", "out.scene"},
         "Could not open 'none.trk'\r\n"},
        {"a directory as the track", "", "lib\n", {"src", "out.scene"}, "Could not read 'src'\r\n"},
        {"a full disk", "", "lib\n", {"in.trk", "/dev/full"}, "Could not write '/dev/full'\r\n"},
        {"the scene over the track",
         "",
         "lib\n",
         {"in.trk", "in.trk"},
         "Will not write the scene over the input file 'in.trk'\r\n"},
        {"no model library", "", std::nullopt, normal, "Could not open 'mdls4zu'\r\n"},
        {"a directory as the model library", "", directory, normal, "Could not read 'mdls4zu'\r\n"},
        {"no element list", std::nullopt, "lib\n", normal,
         "readtok(): Could not open 'src/zuxlist'\r\n"},
        {"a directory as the element list", directory, "lib\n", normal,
         "readtok(): Could not read 'src/zuxlist'\r\n"},
        {"n without t", "n 4 n 5", "lib\n", normal, "'t' expected\r\n"},
        {"t first", "\n\nt 7 r 0\n", "lib\n", normal,
         "File 'src/zuxlist', line 3: 't' before the first 'n'\r\n"},
        {"code 256", "n 256 t 7 r 0", "lib\n", normal,
         "File 'src/zuxlist', line 1: element code 256 out of range\r\n"},
        {"an unknown word", "\nQ\n", "lib\n", normal,
         "File 'src/zuxlist', line 2: word 'q' not recognized\r\n"},
        {"a long word", a32, "lib\n", normal, "File 'src/zuxlist', line 1: word too long\r\n"},
        {"the end where turns are due", "n 4 t 7 r", "lib\n", normal,
         "File 'src/zuxlist': integer expected, found end of file (2)\r\n"},
        {"a number where a keyword is due", "n 4 t 7 r 0 5", "lib\n", normal,
         "File 'src/zuxlist', line 1: word expected, found:\r\ninteger, 5\r\n"},
        {"a word where a code is due", "n x", "lib\n", normal,
         "File 'src/zuxlist', line 1: integer expected, found:\r\nword, 'x'\r\n"},
        // A signed number reads as floating point, printed with %1.4e.
        {"a signed model", "n 4 t -2 r 0", "lib\n", normal,
         "File 'src/zuxlist', line 1: integer expected, found:\r\nfloating point, -2.0000e+00\r\n"},
        {"letters and digits mixed", "n 4 t 7 r 0 n4", "lib\n", normal,
         "File 'src/zuxlist', line 1: word expected, found:\r\nunknown type, 'n4'\r\n"},
    };

    const std::vector<listed_message> listed =
        testsupport::manual_messages(testsupport::source_dir() + "/docs/man/trk2scene.1.in");
    std::vector<bool> seen(listed.size(), false);
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        write_file(dir / "in.trk", with_start.bytes);
        fs::create_directories(dir / "src");
        place(dir / "src/zuxlist", c.list);
        place(dir / "src/mdls4zu", c.library);
        const testsupport::run_result r = testsupport::run_binary(c.args, dir.path());
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, c.status);
        mark(listed, r.output, seen);
    }
    expect_all_seen(listed, seen);
}

TEST(Manual, EveryPreviewMessageIsPrinted) {
    const std::string scene = "models 0\r\nobjects 1\r\n118 -2.050 -1.500 52.000 0 0 0.000 1 0\r\n";
    struct message_case {
        const char* name;
        std::string scene; // s.scene
        std::vector<std::string> args;
        std::string output;
    };
    const std::vector<std::string> normal = {"s.scene", "p.svg"};
    const std::vector<message_case> cases = {
        {"no argument",
         scene,
         {},
         "Wrong number of parameters\r\nExample: " SCENE2SVG_BIN " scene-file preview.svg\r\n"},
        {"a missing scene", scene, {"none.scene", "p.svg"}, "Could not open 'none.scene'\r\n"},
        {"a directory as the scene", scene, {"d", "p.svg"}, "Could not read 'd'\r\n"},
        {"a full disk", scene, {"s.scene", "/dev/full"}, "Could not write '/dev/full'\r\n"},
        {"no final line end", "objects 0", normal,
         "File 's.scene': line end expected at the end of the file\r\n"},
        {"no count line", "models 0\n", normal,
         "File 's.scene': count line 'objects N' expected, followed by N object lines\r\n"},
        {"one object line short", "models 0\nobjects 2\n1 0 0 0 0 0 0 1 0\n", normal,
         "File 's.scene', line 2: 'objects 2' must be followed by as many object lines, found "
         "1\r\n"},
        {"eight fields", "objects 1\n1 0 0 0 0 0 1 0\n", normal,
         "File 's.scene', line 2: object line 'model z x y 0 0 angle kind 0' expected, found "
         "'1 0 0 0 0 0 1 0'\r\n"},
    };
    const std::vector<listed_message> listed =
        testsupport::manual_messages(testsupport::source_dir() + "/docs/man/scene2svg.1.in");
    std::vector<bool> seen(listed.size(), false);
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        write_file(dir / "s.scene", c.scene);
        fs::create_directories(dir / "d");
        std::vector<std::string> argv{SCENE2SVG_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const testsupport::run_result r = testsupport::run_program(argv, dir.path());
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, 1);
        for (const std::string& line : testsupport::output_lines(r.output)) {
            EXPECT_GE(testsupport::find_message(listed, line), 0) << "not listed: " << line;
        }
        mark(listed, r.output, seen);
    }
    expect_all_seen(listed, seen);
}

} // namespace
