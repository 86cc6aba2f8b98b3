// Inputs made to cost: small files that used to take minutes, gigabytes of
// memory or of output, and inputs larger than a program reads. Each runs the
// real program under a limit on its memory and its processor time
// (`ulimit -v`, `ulimit -t`; under the sanitizers, whose shadow memory needs
// more address space than any such limit, on its time alone) and must end
// with a correct output or a message that names the limit, status 1 and no
// output file. The limits are documented in docs/formats.md and the
// manual pages.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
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

const std::string scene2svg = SCENE2SVG_BIN;
const std::string scene2gltf = SCENE2GLTF_BIN;
const std::string trk2txt = TRK2TXT_BIN;
const std::string txt2trk = TXT2TRK_BIN;

const std::string header = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                           "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                           "clfactors 1.0 1.0 1.0\r\n";

#ifdef TRK2SCENE_SANITIZED
const std::string limits = "ulimit -t 300; ";
// The sanitized programs run many times slower: the cases that are there to
// catch work that grows too fast keep their full size in the other builds
// only, where the limit on processor time catches it.
constexpr bool sanitized = true;
#else
// 600 MB of address space, 10 s of processor time.
const std::string limits = "ulimit -v 600000 -t 10; ";
constexpr bool sanitized = false;
#endif

// Runs `command` (a program and its arguments, quoted for the shell) in
// `cwd` under the limits.
run_result limited(const std::string& command, const std::string& cwd) {
    return testsupport::run_shell(limits + "exec " + command, cwd);
}

std::string q(const std::string& s) {
    return "'" + s + "'";
}

std::string repeat(const std::string& line, std::size_t times) {
    std::string out;
    out.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += line;
    }
    return out;
}

// A scene of one model, model 1, whose block holds `body`, used by `objects`.
std::string one_model_scene(const std::string& body, const std::vector<std::string>& objects) {
    std::string scene = header + "models 1\r\nmodel 1 m\r\n" + body + "end\r\nobjects " +
                        std::to_string(objects.size()) + "\r\n";
    for (const std::string& o : objects) {
        scene += o + "\r\n";
    }
    return scene;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// ---- What the picture and the export make of a small scene --------------------

TEST(SceneCost, ModelOfManySolidsUsedByManyObjectsIsDrawnOnce) {
    // 3000 boxes used by 3000 objects: the SVG held 9 million polygons (463
    // MB); now one group of 3000 polygons in <defs>, placed 3000 times. 500
    // arcs of a whole turn (50 outline points each) used by 500 objects
    // likewise.
    scratch_dir dir;
    struct picture_case {
        const char* name;
        std::string solid;
        std::size_t solids;
    };
    for (const picture_case& c : {picture_case{"boxes", "box 0 0 0 1 1 1\r\n", 3000},
                                  picture_case{"arcs", "arc 0 0 1 2 0 360 0 1\r\n", 500}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> objects(c.solids, "1 0 0 0 0 0 0 1 0");
        write_file(dir / "s.scene",
                   one_model_scene("colour 10 20 30\r\n" + repeat(c.solid, c.solids), objects));
        const run_result r = limited(q(scene2svg) + " s.scene s.svg", dir.path());
        EXPECT_EQ(r.output, "");
        ASSERT_EQ(r.status, 0);
        const std::string svg = read_file(dir / "s.svg");
        EXPECT_LT(svg.size(), 1000000u);
        EXPECT_EQ(occurrences(svg, "<g id=\"m1-"), 1u);
        EXPECT_EQ(occurrences(svg, "<polygon "), c.solids);
        EXPECT_EQ(occurrences(svg, "<use class=\"obj m1"), c.solids);
    }
}

TEST(SceneCost, APictureOfMoreThanTwoMillionOutlinePointsIsRefused) {
    // A whole turn of arc has 50 outline points (25 on each circle): 40001
    // of them in one model need 2000050 points, more than scene2svg draws.
    scratch_dir dir;
    write_file(dir / "s.scene",
               one_model_scene("colour 1 2 3\r\n" + repeat("arc 0 0 1 2 0 360 0 1\r\n", 40001),
                               {"1 0 0 0 0 0 0 1 0"}));
    const run_result r = limited(q(scene2svg) + " s.scene s.svg", dir.path());
    EXPECT_EQ(r.output, "File 's.scene': the picture would need more than 2000000 outline points, "
                        "the most scene2svg draws\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_exists(dir / "s.svg"));
}

TEST(SceneCost, ManyColoursInOneModel) {
    // 100,000 boxes of as many colours: one primitive and one material each,
    // found by colour in a map (the search through the primitives took 30 s).
    scratch_dir dir;
    const int colours = sanitized ? 20000 : 100000;
    std::string body;
    for (int i = 0; i < colours; ++i) {
        body += "colour " + std::to_string(i >> 16) + " " + std::to_string((i >> 8) & 255) + " " +
                std::to_string(i & 255) + "\r\nbox 0 0 0 1 1 1\r\n";
    }
    write_file(dir / "s.scene", one_model_scene(body, {"1 0 0 0 0 0 0 1 0"}));
#ifdef TRK2SCENE_SANITIZED
    const std::string more = "";
#else
    const std::string more = "ulimit -v 1200000; "; // the .glb alone takes 119 MB
#endif
    const run_result r = testsupport::run_shell(
        limits + more + "exec " + q(scene2gltf) + " s.scene s.glb", dir.path());
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.status, 0);
    // A box is 24 vertices of 24 bytes and 36 indices of 2 bytes: 648 bytes.
    EXPECT_GT(fs::file_size(dir / "s.glb"), static_cast<std::uintmax_t>(colours) * 648);
}

TEST(SceneCost, ALongNameIsRefusedNotCopiedIntoEveryNode) {
    // A name of 1,100,000 characters went into each of 4000 node names: a
    // 4.4 GB file whose 32-bit lengths had wrapped. Names are at most 64
    // characters.
    scratch_dir dir;
    std::string scene = header + "models 1\r\nmodel 5 " + std::string(1100000, 'n') +
                        "\r\ncolour 1 2 3\r\nbox 0 0 0 1 1 1\r\nend\r\nobjects 4000\r\n";
    scene += repeat("5 0 0 0 0 0 0 1 0\r\n", 4000);
    write_file(dir / "s.scene", scene);
    for (const std::string& program : {scene2gltf, scene2svg}) {
        SCOPED_TRACE(program);
        const run_result r = limited(q(program) + " s.scene out", dir.path());
        EXPECT_EQ(r.output, "File 's.scene', line 8: model name longer than 64 characters\r\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(file_exists(dir / "out"));
    }
}

TEST(SceneCost, ABinaryGltfBeyondItsLimitIsRefusedBeforeItIsMade) {
    if (sanitized) {
        GTEST_SKIP() << "counting 47,000 arcs takes a minute under the sanitizers; the manual "
                        "test runs the same case";
    }
    // A whole turn of arc makes 24 steps of four faces of four corners (384
    // vertices of 24 bytes) and 24 * 4 * 6 = 576 indices, 4 bytes each once a
    // primitive has more than 65535 vertices: 11520 bytes. 47000 arcs (a 1 MB
    // scene) would make 541 MB, more than the 512 MiB scene2gltf writes.
    scratch_dir dir;
    write_file(dir / "s.scene",
               one_model_scene("colour 1 2 3\r\n" + repeat("arc 0 0 1 2 0 360 0 1\r\n", 47000),
                               {"1 0 0 0 0 0 0 1 0"}));
    const run_result r = limited(q(scene2gltf) + " s.scene s.glb", dir.path());
    EXPECT_EQ(r.output, "File 's.scene': its binary glTF would be larger than 536870912 bytes, the "
                        "most scene2gltf writes\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_exists(dir / "s.glb"));
}

// ---- Inputs larger than a program reads ------------------------------------------

struct reader {
    std::string program;
    const char* what;  // as the message names the limit
    std::size_t limit; // bytes
};

const std::vector<reader>& readers() {
    static const std::vector<reader> all = {
        {scene2svg, "a scene file", 16777216},
        {scene2gltf, "a scene file", 16777216},
        {trk2txt, "a track file", 1048576},
        {txt2trk, "a track text", 16777216},
    };
    return all;
}

TEST(InputLimits, EndlessInputsAreReadUpToTheLimit) {
    // /dev/zero and a pipe of line ends that would go on for 3 GB (more than
    // 2^31 of them): each program stops one byte past its limit.
    scratch_dir dir;
    for (const reader& r : readers()) {
        SCOPED_TRACE(r.program);
        const run_result zero = limited(q(r.program) + " /dev/zero out", dir.path());
        EXPECT_EQ(zero.output, "File '/dev/zero' is larger than " + std::to_string(r.limit) +
                                   " bytes, the limit for " + r.what + "\r\n");
        EXPECT_EQ(zero.status, 1);
        const run_result lines =
            testsupport::run_shell("head -c 3000000000 /dev/zero | tr '\\0' '\\n' | (" + limits +
                                       "exec " + q(r.program) + " /dev/stdin out)",
                                   dir.path());
        EXPECT_EQ(lines.output, "File '/dev/stdin' is larger than " + std::to_string(r.limit) +
                                    " bytes, the limit for " + r.what + "\r\n");
        EXPECT_EQ(lines.status, 1);
        EXPECT_FALSE(file_exists(dir / "out"));
    }
}

TEST(InputLimits, AFileOneByteLargerIsRefusedByItsSize) {
    // A regular file is refused before anything is read: a sparse file of
    // 100 MB costs no time.
    scratch_dir dir;
    for (const reader& r : readers()) {
        SCOPED_TRACE(r.program);
        for (const std::size_t size : {r.limit + 1, std::size_t{100000000}}) {
            write_file(dir / "big", "");
            fs::resize_file(dir / "big", size);
            const run_result big = limited(q(r.program) + " big out", dir.path());
            EXPECT_EQ(big.output, "File 'big' is larger than " + std::to_string(r.limit) +
                                      " bytes, the limit for " + r.what + "\r\n");
            EXPECT_EQ(big.status, 1);
            EXPECT_FALSE(file_exists(dir / "out"));
        }
    }
}

TEST(InputLimits, AtTheLimitTheInputIsReadInLittleTimeAndMemory) {
    // A scene whose library is blank lines up to the limit of 16 MiB (it
    // took 3.3 GB and 14 s at 100 MB; 1 MiB for the sanitized programs):
    // read, and drawn with a placeholder.
    scratch_dir dir;
    const std::size_t size = sanitized ? 1048576 : 16777216;
    const std::string tail = "objects 1\r\n1 0 0 0 0 0 0 1 0\r\n";
    const std::string scene_head = header + "models 0\r\n";
    std::string scene = scene_head;
    scene.append(size - scene_head.size() - tail.size(), '\n');
    scene += tail;
    ASSERT_EQ(scene.size(), size);
    write_file(dir / "s.scene", scene);
    for (const std::string& program : {scene2svg, scene2gltf}) {
        SCOPED_TRACE(program);
        const run_result r = limited(q(program) + " s.scene out", dir.path());
        EXPECT_EQ(r.output, "Note: 's.scene' uses models its library does not define, shown as "
                            "placeholders: 1\r\n");
        EXPECT_EQ(r.status, 0);
    }
    // A track text of one line of nearly 16 MiB (a 100 MB line took 1.7 GB):
    // the header, then 8 million codes where 'size' or 'elements' is due.
    std::string text = "trk2scene-track 1\n";
    text += repeat("0 ", (size - text.size() - 1) / 2);
    text += "\n";
    write_file(dir / "t.txt", text);
    const run_result t = limited(q(txt2trk) + " t.txt t.trk", dir.path());
    EXPECT_EQ(t.output, "File 't.txt', line 2, column 1: expected 'size' or 'elements', found "
                        "'0'\r\n");
    EXPECT_EQ(t.status, 1);
    EXPECT_FALSE(file_exists(dir / "t.trk"));
}

TEST(InputLimits, ALineOfManyCountWordsIsLookedAtOnce) {
    // An object line of two million "objects " words behind the count line
    // (a quarter of a million for the sanitized programs): the search for
    // the count line from the end meets each of them, and must not read the
    // line again for each.
    scratch_dir dir;
    const std::size_t words = sanitized ? 250000 : 2000000;
    write_file(dir / "s.scene",
               header + "models 0\r\nobjects 1\r\n" + repeat("objects ", words) + "x\r\n");
    for (const std::string& program : {scene2svg, scene2gltf}) {
        SCOPED_TRACE(program);
        const run_result r = limited(q(program) + " s.scene out", dir.path());
        EXPECT_EQ(r.output, "File 's.scene', line 9: object line 'model z x y 0 0 angle kind 0' "
                            "expected, found '" +
                                repeat("objects ", 10) + "...'\r\n");
        EXPECT_EQ(r.status, 1);
    }
}

// ---- Every scene the converter writes is read --------------------------------------

TEST(ConverterScenes, TheLargestAnglesTheConverterWritesAreRead) {
    // An element list entry turns by any 32-bit count of quarter turns
    // (wrapping at 2^32): 700000000 gives 1099557376.000 radians,
    // 2147483647 and 2147483648 (read as -2^31) the largest either way,
    // 3373259520.000 in size as the float the converter keeps.
    scratch_dir dir;
    write_file(dir / "src/zuxlist",
               "n 4 t 10 r 700000000\nn 5 t 10 r 2147483647\nn 6 t 10 r 2147483648\n");
    write_file(dir / "src/mdls4zu", "models 1\nmodel 10 straight\ncolour 1 2 3\n"
                                    "box -6 -16 0 6 16 0.5\nend\n");
    testsupport::track_bytes t;
    t.set_element(1, 30, 4);
    t.set_element(2, 30, 5);
    t.set_element(3, 30, 6);
    write_file(dir / "in.trk", t.bytes);
    const run_result converted = testsupport::run_binary({"in.trk", "s.scene"}, dir.path());
    ASSERT_EQ(converted.status, 0);
    const std::string scene = read_file(dir / "s.scene");
    ASSERT_NE(scene.find(" 1099557376.000 1 0\r\n"), std::string::npos);
    ASSERT_NE(scene.find(" 3373259520.000 1 0\r\n"), std::string::npos);
    ASSERT_NE(scene.find(" -3373259520.000 1 0\r\n"), std::string::npos);
    // Both tools read it and say nothing but that model 118 is a placeholder.
    for (const std::string& program : {scene2svg, scene2gltf}) {
        SCOPED_TRACE(program);
        const run_result r = limited(q(program) + " s.scene out", dir.path());
        EXPECT_EQ(r.output, "Note: 's.scene' uses models its library does not define, shown as "
                            "placeholders: 118\r\n");
        EXPECT_EQ(r.status, 0);
    }
    // The picture turns by the angle less whole turns: 1099557376 radians
    // are 174999991 turns and 3.792240 radians more, 217.279 degrees;
    // 3373259520 radians are 536870926 turns and 5.904901 radians more,
    // 338.326 degrees.
    const run_result svg = limited(q(scene2svg) + " s.scene s.svg", dir.path());
    ASSERT_EQ(svg.status, 0);
    const std::string picture = read_file(dir / "s.svg");
    EXPECT_NE(picture.find(" rotate(217.279)\""), std::string::npos);
    EXPECT_NE(picture.find(" rotate(338.326)\""), std::string::npos);
    EXPECT_NE(picture.find(" rotate(-338.326)\""), std::string::npos);
}

} // namespace
