// The manual pages against the programs: every message that the DIAGNOSTICS
// section of trk2scene(1), scene2svg(1) and scene2gltf(1) lists is one the program prints,
// found here by running the real binary on an input made to give it. (The
// other direction, that every line the converter prints in an end-to-end test
// is listed, is checked by testsupport::run_binary on every run.)
#include "support/manual.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Whether a run with `args` names one of Linux's device files, which the
// programs under test may not have (testsupport::linux_device_files).
bool uses_linux_devices(const std::vector<std::string>& args) {
    // True only when this platform lacks Linux's device files and some argument starts with
    // "/dev/"; `rfind(..., 0) == 0` is a prefix test that looks only at position 0. On Linux the
    // result is always false, so every case runs.
    return !testsupport::linux_device_files() &&
           std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a.rfind("/dev/", 0) == 0; });
}

// Writes `content` to `path`: a directory for `directory`, nothing for none.
void place(const std::string& path, const std::optional<std::string>& content) {
    // An absent optional leaves the file missing altogether, which is how the "Could not open"
    // cases for the element list and the model library arise.
    if (!content) {
        return;
    }
    // The `directory` marker is compared by content, so a case never writes the text "<directory>"
    // as a file. `create_directories` also makes any missing parents.
    if (*content == directory) {
        fs::create_directories(path);
    } else {
        write_file(path, *content);
    }
}

// Marks the messages of `listed` that the lines of `output` are instances of.
void mark(const std::vector<listed_message>& listed, const std::string& output,
          std::vector<bool>& seen) {
    // Each printed line is looked up on its own. Lines that match no listed message are ignored
    // here; only the scene programs' loop below requires that every line be listed.
    for (const std::string& line : testsupport::output_lines(output)) {
        // Gives the index of the listed message this line is an instance of, or a negative number
        // when there is none.
        const int i = testsupport::find_message(listed, line);
        if (i >= 0) {
            // `seen` must be as long as `listed`, since the index comes from `listed`.
            seen[static_cast<std::size_t>(i)] = true;
        }
    }
}

// Raises one failure for each listed message that no case marked, so a message in the manual that
// no input can produce is reported by its text.
void expect_all_seen(const std::vector<listed_message>& listed, const std::vector<bool>& seen) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(seen[i]) << "listed but printed by no case: " << listed[i].text;
    }
}

// Each case runs the converter in a fresh scratch directory holding a track with a start element.
// It checks the exact output and status, and marks which DIAGNOSTICS entries that output covers.
TEST(Manual, EveryConverterMessageIsPrinted) {
    // The start element (code 9, model 8) on cell (3, 28).
    track_bytes with_start;
    // A track whose only element is code 9, which the element lists below map to model 8.
    with_start.set_element(3, 28, 9);

    // An empty optional for `list` or `library` leaves that file out. `library` defaults to a
    // one-line library, and `status` defaults to 1, so only the successful cases give 0.
    struct message_case {
        const char* name;
        std::optional<std::string> list;
        std::optional<std::string> library = "lib\n";
        std::vector<std::string> args;
        std::string output;
        int status = 1;
    };
    // Thirty-two letters, enough for the converter to report "word too long".
    const std::string a32(32, 'a');
    const std::vector<std::string> normal = {"in.trk", "out.scene"};
    // Several cases share a message prefix with different tails, so the listed messages are
    // matched by pattern, not by exact text.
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
         "Wrong number of parameters\r\nExample: " +
             testsupport::name_in_usage(testsupport::binary_path()) + " input.trk output\r\n"},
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

    // The DIAGNOSTICS entries are read from the manual page's template in the source tree, not
    // from an installed page.
    const std::vector<listed_message> listed =
        testsupport::manual_messages(testsupport::source_dir() + "/docs/man/trk2scene.1.in");
    // Runs parallel to `listed`: entry i becomes true once some case prints message i.
    std::vector<bool> seen(listed.size(), false);
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a platform without /dev files, the case's expected output still counts as seen, so
        // the coverage check does not fail there. The message itself is verified when the case
        // really runs on Linux.
        if (uses_linux_devices(c.args)) {
            mark(listed, c.output, seen); // its message is checked on Linux
            continue;
        }
        // A new directory for each case, so a directory made in place of the list or library in
        // one case cannot affect the next.
        scratch_dir dir;
        write_file(dir / "in.trk", with_start.bytes);
        // `src` must exist before `place` writes into it. It also serves as the directory passed
        // as the track in "a directory as the track".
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

// The programs that read a scene file (scene2svg, scene2gltf) share its
// reader and the model library parser, so they share these cases; `program`
// is the binary, `usage` its second usage line and `page` its manual page.
struct scene_message_case {
    // The case name, shown by SCOPED_TRACE when a check fails.
    const char* name;
    // The exact bytes written to s.scene. The run must leave them unchanged.
    std::string scene; // s.scene
    // Arguments after the program name. An empty list gives the usage message.
    std::vector<std::string> args;
    int status;
    std::string output;
};

// Runs the shared scene cases, followed by `own_cases`, against `program`. For each case it checks
// the exact output and status, and checks that an output file exists only on success and that the
// input is unchanged. It also requires every printed line to be listed on `page` and every listed
// message to be printed by some case.
void expect_scene_messages_printed(const std::string& program, const std::string& usage,
                                   const std::string& page,
                                   const std::vector<scene_message_case>& own_cases) {
    // Lines 1 to 6; the library starts on line 7.
    const std::string header = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                               "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                               "clfactors 1.0 1.0 1.0\r\n";
    // A valid one-block library defining model 118, the model that `lead` places, so the plain
    // `scene` runs without any note.
    const std::string plate = "models 1\r\nmodel 118 plate\r\ncolour 1 2 3\r\n"
                              "box -16 -16 -1 16 16 0\r\nend\r\n";
    // A count line followed by one object line of model 118.
    const std::string lead = "objects 1\r\n118 -2.050 -1.500 52.000 0 0 0.000 1 0\r\n";
    const std::string scene = header + plate + lead;
    // A library of one block of model 118 whose lines from line 9 on are `body`.
    auto block = [&](const std::string& body) {
        // The model block is closed with "end" and followed by `lead`, so the only fault in the
        // scene is the one in `body`.
        return header + "models 1\r\nmodel 118 a\r\n" + body + "end\r\n" + lead;
    };
    using message_case = scene_message_case;
    const std::vector<std::string> normal = {"s.scene", "out"};
    // Cases refer to files made for every run: s.scene, the directory d and the oversized file
    // big. "./s.scene" shows that the output path is refused even when it is spelled differently
    // from the input.
    std::vector<message_case> cases = {
        {"no argument",
         scene,
         {},
         1,
         "Wrong number of parameters\r\nExample: " + testsupport::name_in_usage(program) + " " +
             usage + "\r\n"},
        {"a missing scene", scene, {"none.scene", "out"}, 1, "Could not open 'none.scene'\r\n"},
        {"a directory as the scene", scene, {"d", "out"}, 1, "Could not read 'd'\r\n"},
        {"a full disk", scene, {"s.scene", "/dev/full"}, 1, "Could not write '/dev/full'\r\n"},
        {"the scene as the output",
         scene,
         {"s.scene", "./s.scene"},
         1,
         "Will not write the output over the input file './s.scene'\r\n"},
        {"a foreign library", header + "cube 1 2 3\r\n" + lead, normal, 0,
         "Note: the model library in 's.scene' is not ours; every object is shown as a "
         "placeholder\r\n"},
        {"one object line too many", header + "models 0\r\n" + lead + "42 0 0 0 0 0 0 1 0\r\n",
         normal, 1,
         "File 's.scene', line 8: 'objects 1' must be followed by as many object "
         "lines, found 2\r\n"},
        {"models the library lacks",
         header + "models 0\r\nobjects 2\r\n118 0 0 0 0 0 0 1 0\r\n42 0 0 0 0 0 0 1 0\r\n", normal,
         0,
         "Note: 's.scene' uses models its library does not define, shown as placeholders: 42, "
         "118\r\n"},
        {"no final line end", "objects 0", normal, 1,
         "File 's.scene': line end expected at the end of the file\r\n"},
        {"no count line", "models 0\n", normal, 1,
         "File 's.scene': count line 'objects N' expected, followed by N object lines\r\n"},
        {"no lighting header", "models 0\r\n" + lead, normal, 1,
         "File 's.scene', line 1: 'ambient A' expected, found 'models 0'\r\n"},
        {"eight fields", header + "objects 1\n1 0 0 0 0 0 1 0\n", normal, 1,
         "File 's.scene', line 8: object line 'model z x y 0 0 angle kind 0' expected, found "
         "'1 0 0 0 0 0 1 0'\r\n"},
        {"models without a number", header + "models x\r\n" + lead, normal, 1,
         "File 's.scene', line 7: 'models N' expected, found 'models x'\r\n"},
        {"one block too few", header + "models 2\r\nmodel 118 a\r\nend\r\n" + lead, normal, 1,
         "File 's.scene', line 7: 'models 2' but 1 model block follows\r\n"},
        {"one block too many",
         header + "models 1\r\nmodel 118 a\r\nend\r\nmodel 8 b\r\nend\r\n" + lead, normal, 1,
         "File 's.scene', line 7: 'models 1' but 2 model blocks follow\r\n"},
        {"no block", header + "models 1\r\nmodle 118 a\r\nend\r\n" + lead, normal, 1,
         "File 's.scene', line 8: 'model NUMBER NAME' expected, found 'modle 118 a'\r\n"},
        {"a model twice",
         header + "models 2\r\nmodel 118 a\r\nend\r\nmodel 118 b\r\nend\r\n" + lead, normal, 1,
         "File 's.scene', line 10: model 118 is defined twice\r\n"},
        {"no end", header + "models 1\r\nmodel 118 a\r\ncolour 1 2 3\r\n" + lead, normal, 1,
         "File 's.scene', line 8: model 118 has no 'end'\r\n"},
        {"an unknown line", block("cube 1\r\n"), normal, 1,
         "File 's.scene', line 9: 'colour', 'box', 'slope', 'arc' or 'end' expected, found "
         "'cube 1'\r\n"},
        {"two colour numbers", block("colour 1 2\r\n"), normal, 1,
         "File 's.scene', line 9: colour needs 3 whole numbers\r\n"},
        {"a colour of 256", block("colour 1 2 256\r\n"), normal, 1,
         "File 's.scene', line 9: colour needs numbers from 0 to 255\r\n"},
        {"a shape before the colour", block("box 0 0 0 1 1 1\r\n"), normal, 1,
         "File 's.scene', line 9: box before the model's first colour\r\n"},
        {"a box of five numbers", block("colour 1 2 3\r\nbox 1 2 3 4 5\r\n"), normal, 1,
         "File 's.scene', line 10: box needs 6 numbers\r\n"},
        {"a slope turned inside out", block("colour 1 2 3\r\nslope 1 0 0 1 0 0 0 0 0\r\n"), normal,
         1, "File 's.scene', line 10: slope needs x0 <= x1 and y0 <= y1\r\n"},
        {"a slope corner below its base", block("colour 1 2 3\r\nslope 0 0 1 1 5 0 0 0 0\r\n"),
         normal, 1, "File 's.scene', line 10: slope needs its four corners at or above zb\r\n"},
        {"an arc with r0 above r1", block("colour 1 2 3\r\narc 0 0 2 1 0 90 0 1\r\n"), normal, 1,
         "File 's.scene', line 10: arc needs 0 <= r0 <= r1\r\n"},
        {"an arc of 400 degrees", block("colour 1 2 3\r\narc 0 0 1 2 0 400 0 1\r\n"), normal, 1,
         "File 's.scene', line 10: arc needs a1 - a0 between -360 and 360 degrees\r\n"},
        // "big" is a file of 16 MiB and one byte (a sparse one, made below).
        {"a scene file beyond its limit",
         scene,
         {"big", "out"},
         1,
         "File 'big' is larger than 16777216 bytes, the limit for a scene file\r\n"},
        {"carriage returns alone", "ambient 0.5\rheadlight 0.3\robjects 0\r", normal, 1,
         "File 's.scene': lines end in a carriage return alone (CR); LF or CR LF expected\r\n"},
        {"a trailing empty line", header + "models 0\r\n" + lead + "\r\n", normal, 1,
         "File 's.scene', line 8: 'objects 1' must be followed by as many object lines, found 2 "
         "lines, 1 of them empty\r\n"},
        {"a box of 1e30", block("colour 1 2 3\r\nbox 0 0 0 1 1 1e30\r\n"), normal, 1,
         "File 's.scene', line 10: number '1e30' out of range, numbers are at most 10^10 in "
         "size\r\n"},
        {"a count of models beyond int", header + "models 99999999999\r\n" + lead, normal, 1,
         "File 's.scene', line 7: whole number '99999999999' out of range, whole numbers are "
         "-2147483648 to 2147483647\r\n"},
        {"a library's last line run into the count line", header + "models 0\r\nobjects 0" + lead,
         normal, 1,
         "File 's.scene', line 8: 'model NUMBER NAME' expected, found 'objects 0' (the library's "
         "last line, which runs into the count line for want of a line end)\r\n"},
        {"a name of 65 characters",
         header + "models 1\r\nmodel 118 " + std::string(65, 'n') + "\r\nend\r\n" + lead, normal, 1,
         "File 's.scene', line 8: model name longer than 64 characters\r\n"},
    };
    // The program-specific cases are appended, so their messages count towards the coverage check
    // as well.
    cases.insert(cases.end(), own_cases.begin(), own_cases.end());
    const std::vector<listed_message> listed = testsupport::manual_messages(page);
    std::vector<bool> seen(listed.size(), false);
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (uses_linux_devices(c.args)) {
            mark(listed, c.output, seen); // its message is checked on Linux
            continue;
        }
        scratch_dir dir;
        // The same fixed files are made for every case, whichever case needs them.
        write_file(dir / "s.scene", c.scene);
        fs::create_directories(dir / "d");
        write_file(dir / "big", "");
        // 16777217 is 2^24 + 1, one byte over the 16777216 limit. `resize_file` grows the empty
        // file without writing its content.
        fs::resize_file(dir / "big", 16777217);
        // Unlike `run_binary`, `run_program` takes the whole argv, so the program path goes first.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const testsupport::run_result r = testsupport::run_program(argv, dir.path());
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, c.status);
        // A failing run must leave no file "out", while a run with status 0 (the two notes) must
        // produce one.
        EXPECT_EQ(fs::exists(dir / "out"), c.status == 0) << "an output file only on success";
        // This check also covers "the scene as the output", where the refused path names s.scene
        // itself.
        EXPECT_EQ(testsupport::read_file(dir / "s.scene"), c.scene) << "the scene stays as it was";
        // The reverse check: a line that matches no DIAGNOSTICS entry on `page` fails here and is
        // named.
        for (const std::string& line : testsupport::output_lines(r.output)) {
            EXPECT_GE(testsupport::find_message(listed, line), 0) << "not listed: " << line;
        }
        mark(listed, r.output, seen);
    }
    expect_all_seen(listed, seen);
}

// A scene whose one model, 118, is `arcs` whole turns of arc, used once.
std::string scene_of_arcs(int arcs) {
    // The first six lines are the usual lighting header; they are followed by a library of one
    // model block with a single colour.
    std::string scene = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                        "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                        "clfactors 1.0 1.0 1.0\r\nmodels 1\r\nmodel 118 a\r\ncolour 1 2 3\r\n";
    // Each line is 23 bytes, so 47000 arcs make 1081000 bytes and 40001 make 920023. Both stay far
    // below the 16777216-byte file limit, so the limit that is reached is the one each program's
    // own case tests.
    for (int i = 0; i < arcs; ++i) {
        scene += "arc 0 0 1 2 0 360 0 1\r\n";
    }
    return scene + "end\r\nobjects 1\r\n118 -2.050 -1.500 52.000 0 0 0.000 1 0\r\n";
}

// 40001 × 50 = 2000050 points, just over the limit. With 40000 arcs the total would be exactly
// 2000000 points, which is not more than the limit.
TEST(Manual, EveryPreviewMessageIsPrinted) {
    // A whole turn of arc has 50 outline points: 40001 of them need more
    // than 2000000.
    expect_scene_messages_printed(
        testsupport::program(SCENE2SVG_BIN), "scene-file preview.svg",
        testsupport::source_dir() + "/docs/man/scene2svg.1.in",
        {{"too many outline points",
          scene_of_arcs(40001),
          {"s.scene", "out"},
          1,
          "File 's.scene': the picture would need more than 2000000 outline points, the most "
          "scene2svg draws\r\n"}});
}

// 47000 × 11520 = 541440000 bytes, above 536870912 (2^29), the limit in the expected message.
TEST(Manual, EveryExportMessageIsPrinted) {
    // A whole turn of arc makes 11520 bytes of mesh data (see
    // tool_limits_test.cpp): 47000 of them more than 512 MiB.
    expect_scene_messages_printed(
        testsupport::program(SCENE2GLTF_BIN), "scene-file out.glb",
        testsupport::source_dir() + "/docs/man/scene2gltf.1.in",
        {{"a .glb beyond its limit",
          scene_of_arcs(47000),
          {"s.scene", "out"},
          1,
          "File 's.scene': its binary glTF would be larger than 536870912 bytes, the most "
          "scene2gltf writes\r\n"}});
}

} // namespace
