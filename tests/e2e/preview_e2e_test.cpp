// End-to-end runs of the scene2svg binary: the samples converted by the real
// trk2scene and drawn by the real scene2svg, and the messages of scene2svg.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::read_file;
using testsupport::run_result;
using testsupport::scratch_dir;
using testsupport::write_file;

// SCENE2SVG_BIN is not defined in this file; testsupport::program turns it into the path that
// every scene2svg run below uses, and it is computed once, at static initialisation.
const std::string scene2svg = testsupport::program(SCENE2SVG_BIN);

// Runs `program` with `args` in `cwd`; standard output (and standard error
// when `with_errors`) is collected.
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, bool with_errors = false) {
    // The program path goes first, so the vector is a full argv. For example, args {"s.scene",
    // "p.svg"} become {scene2svg, "s.scene", "p.svg"}.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_program(std::move(argv), cwd, with_errors);
}

// The full path of `name` on PATH, if it is there.
std::optional<std::string> on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH is treated as empty, and the loop below then still tries one candidate: the
    // bare `name`, which is relative to the current directory.
    std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    // The condition uses <= so that a trailing colon or an empty PATH still yields a final empty
    // entry. For example, "/bin:" tries "/bin/name" and then "name", and start then passes the
    // end.
    while (start <= dirs.size()) {
        // find returns npos once no colon remains; min clamps it to the end, so the last entry is
        // the rest of the string.
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, colon - start)) / name;
        // X_OK asks for execute permission. The first match in PATH order is returned.
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = colon + 1;
    }
    return std::nullopt;
}

// How many object lines of each model the scene file has behind its count line.
std::map<int, int> models_in_scene(const std::string& scene) {
    std::map<int, int> counts;
    // rfind takes the last "objects " in the text as the count line, and only the lines after it
    // are counted.
    const std::size_t count_line = scene.rfind("objects ");
    // Skips the count line itself. Every object line must end in CRLF, so that start lands exactly
    // on scene.size() after the last one.
    std::size_t start = scene.find("\r\n", count_line) + 2;
    while (start < scene.size()) {
        const std::size_t end = scene.find("\r\n", start);
        // stoi reads only the leading integer, the model number. For example, "8 -2.000 -1.500
        // 20.000 ..." adds one to counts[8].
        ++counts[std::stoi(scene.substr(start, end - start))];
        start = end + 2;
    }
    return counts;
}

// Counts, per model number, the elements whose class starts "obj m<number>" followed by a space or
// the closing quote, so "obj m8 lead" and "obj m8" both count for 8. The result has the same form
// as models_in_scene, so the two maps compare directly.
std::map<int, int> shapes_in_svg(const std::string& svg) {
    std::map<int, int> counts;
    static const std::regex re(R"re(class="obj m(-?\d+)[ "])re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it) {
        ++counts[std::stoi((*it)[1])];
    }
    return counts;
}

// Sums the counts over all models; an empty map gives 0.
int total(const std::map<int, int>& counts) {
    int n = 0;
    for (const auto& [model, count] : counts) {
        n += count;
    }
    return n;
}

// One track file under samples/ and what its conversion must produce; `rotation` is compared with
// trk2scene's whole standard output.
struct sample {
    const char* track;
    const char* rotation; // what trk2scene prints
    int objects;          // the count line of its scene (docs/samples.md)
};

// The tests below index samples[0] as the circuit, so it must stay first.
const std::vector<sample> samples = {
    {"circuit", "Rotated 0.00 degrees\r\n", 980},
    {"start-0", "Rotated 0.00 degrees\r\n", 131},
    {"start-90", "Rotated 90.00 degrees\r\n", 131},
    {"start-180", "Rotated 180.00 degrees\r\n", 131},
    {"start-270", "Rotated 270.00 degrees\r\n", 131},
    {"full-grid", "", 2731},
    {"terrain-only", "", 867},
};

// Every sample converted with trk2scene from the repository root and drawn
// with scene2svg, once for all tests.
class PreviewSamples : public ::testing::Test {
  protected:
    // Runs once, before the suite's first test. trk2scene runs from the source directory so that
    // the relative "samples/<track>.trk" resolves, and it writes to an absolute path in the
    // scratch directory. Results are only stored here; DrawsOneShapePerObjectLine checks them.
    static void SetUpTestSuite() {
        work = new scratch_dir;
        for (const sample& s : samples) {
            const std::string scene = *work / (std::string(s.track) + ".scene");
            const std::string svg = *work / (std::string(s.track) + ".svg");
            converted[s.track] = testsupport::run_binary(
                {"samples/" + std::string(s.track) + ".trk", scene}, testsupport::source_dir());
            // scene2svg gets absolute paths and runs inside the scratch directory, where the later
            // tests also write their own scenes.
            drawn[s.track] = run_program(scene2svg, {scene, svg}, work->path());
        }
    }
    // The suite owns the scratch directory: created in SetUpTestSuite and deleted here, after the
    // last test.
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
    }

    // Uses the same naming as SetUpTestSuite; for example, path(samples[0], ".svg") is
    // "<scratch>/circuit.svg".
    static std::string path(const sample& s, const char* extension) {
        return *work / (std::string(s.track) + extension);
    }

    static scratch_dir* work;
    // Results of each run, keyed by track name.
    static std::map<std::string, run_result> converted;
    static std::map<std::string, run_result> drawn;
};

scratch_dir* PreviewSamples::work = nullptr;
std::map<std::string, run_result> PreviewSamples::converted;
std::map<std::string, run_result> PreviewSamples::drawn;

// For each sample, checks four things. Conversion succeeds with the expected message. Drawing
// succeeds silently. The scene has the listed number of object lines. The SVG has exactly as many
// shapes per model as the scene has lines.
TEST_F(PreviewSamples, DrawsOneShapePerObjectLine) {
    for (const sample& s : samples) {
        SCOPED_TRACE(s.track);
        EXPECT_EQ(converted[s.track].status, 0);
        EXPECT_EQ(converted[s.track].output, s.rotation);
        EXPECT_EQ(drawn[s.track].status, 0);
        EXPECT_EQ(drawn[s.track].output, "");
        const std::string svg = read_file(path(s, ".svg"));
        const std::map<int, int> lines = models_in_scene(read_file(path(s, ".scene")));
        EXPECT_EQ(total(lines), s.objects);
        EXPECT_EQ(shapes_in_svg(svg), lines);
        // The leading ">" ties the match to element text, and the fragment stops after "objects,
        // ", so the rest of the title is left unchecked.
        const std::string title =
            std::string(">") + s.track + ".scene: " + std::to_string(s.objects) + " objects, ";
        EXPECT_NE(svg.find(title), std::string::npos);
    }
}

TEST_F(PreviewSamples, DrawsTheCircuitsStartAndPortalWhereTheSceneHasThem) {
    // The circuit's scene has "8 -2.000 -1.500 20.000 0 0 0.000 1 0" and
    // "99 -2.000 334.500 -76.000 0 0 1.571 1 0" (docs/samples.md); 1.571
    // radians are 90.0117 degrees.
    const std::string svg = read_file(path(samples[0], ".svg"));
    // The scene's third and fourth numbers become the translate pair. For example, "8 -2.000
    // -1.500 20.000 ..." is drawn at translate(-1.5 20).
    EXPECT_NE(svg.find(R"re(class="obj m8" transform="translate(-1.5 20) rotate(0)")re"),
              std::string::npos);
    EXPECT_NE(svg.find(R"re(class="obj m99" transform="translate(334.5 -76) rotate(90.012)")re"),
              std::string::npos);
    // Model 133 is expected at exactly model 99's position and angle.
    EXPECT_NE(svg.find(R"re(class="obj m133" transform="translate(334.5 -76) rotate(90.012)")re"),
              std::string::npos);
    // The mark circle sits on model 8's position, (-1.5, 20).
    EXPECT_NE(svg.find(R"re(<circle class="mark" cx="-1.5" cy="20")re"), std::string::npos);
}

TEST_F(PreviewSamples, WritesWellFormedXml) {
    // The test is skipped, not failed, without xmllint. With --noout, xmllint prints nothing and
    // exits 0 on well-formed input; its standard error is collected so that any complaint shows in
    // r.output.
    const std::optional<std::string> xmllint = on_path("xmllint");
    if (!xmllint) {
        GTEST_SKIP() << "xmllint not found (Debian package libxml2-utils); the SVG files are not "
                        "checked for well-formedness";
    }
    for (const sample& s : samples) {
        SCOPED_TRACE(s.track);
        const run_result r =
            run_program(*xmllint, {"--noout", path(s, ".svg")}, work->path(), true);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "");
    }
}

// The lighting header as trk2scene writes it: lines 1 to 6.
const std::string header = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                           "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                           "clfactors 1.0 1.0 1.0\r\n";
// A library of two models, lines 7 to 15; the count line is line 16.
const std::string two_models = "models 2\r\nmodel 118 plate\r\ncolour 60 110 170\r\n"
                               "box -16 -16 -4 16 16 0\r\nend\r\nmodel 8 start\r\n"
                               "colour 200 0 0\r\nbox -6 -16 0 6 16 0.5\r\nend\r\n";
const std::string two_lines = "118 -2.050 -1.500 52.000 0 0 0.000 1 0\r\n"
                              "8 -2.000 -1.500 20.000 0 0 0.000 1 0\r\n";

// ---- What the pictures show comes from the scene's library ---------------------

// `scene` with its model library (between the lighting header and the count
// line) replaced by `library`.
std::string with_library(const std::string& scene, const std::string& library) {
    // Skips exactly six CRLF-ended lines, so the scene must start with the six-line lighting
    // header. Everything from there up to the count line is replaced.
    std::size_t header_end = 0;
    for (int line = 0; line < 6; ++line) {
        header_end = scene.find("\r\n", header_end) + 2;
    }
    const std::size_t count_line = scene.rfind("objects ");
    return scene.substr(0, header_end) + library + scene.substr(count_line);
}

// The polygons that every object line of model `model` places: for each, the
// points attributes of the group in <defs> it refers to, in order.
std::vector<std::vector<std::string>> polygons_of(const std::string& svg, int model) {
    // The first pass maps each <g id> whose content consists only of polygon elements to its
    // points strings, in order. Groups holding anything else do not match and stay unknown.
    static const std::regex definition(R"re(<g id="([^"]+)">((?:<polygon [^>]*/>)*)</g>)re");
    static const std::regex points(R"re(<polygon points="([^"]*)")re");
    std::map<std::string, std::vector<std::string>> groups;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), definition);
         it != std::sregex_iterator(); ++it) {
        const std::string inner = (*it)[2];
        std::vector<std::string>& list = groups[(*it)[1]];
        for (auto p = std::sregex_iterator(inner.begin(), inner.end(), points);
             p != std::sregex_iterator(); ++p) {
            list.push_back((*p)[1]);
        }
    }
    std::vector<std::vector<std::string>> out;
    // Built per call because it embeds the model number. The optional " lead" class is accepted,
    // and the href target is captured without its "#".
    const std::regex use("<use class=\"obj m" + std::to_string(model) +
                         R"re((?: lead)?" [^>]* href="#([^"]+)"/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), use); it != std::sregex_iterator();
         ++it) {
        const auto group = groups.find((*it)[1]);
        // A use of an unknown group fails the test, but an empty list is still pushed so the
        // result keeps one entry per object line.
        EXPECT_NE(group, groups.end()) << "no group " << (*it)[1];
        out.push_back(group == groups.end() ? std::vector<std::string>{} : group->second);
    }
    return out;
}

// Renames model 10 and widens its box in a copy of the circuit scene. The legend must carry the
// new name and the old name must vanish; every model-10 object must then draw the new polygons.
TEST_F(PreviewSamples, ShowsAModelAsTheScenesLibraryDefinesIt) {
    // The circuit's library with model 10 renamed and its road made 20 wide
    // instead of 12: no code knows either.
    const std::string scene = read_file(path(samples[0], ".scene"));
    const std::string old_block =
        "model 10 straight\r\ncolour 92 92 100\r\nbox -6 -16 0 6 16 0.5\r\n";
    // The circuit scene must contain this exact block, or the test stops here.
    const std::size_t at = scene.find(old_block);
    ASSERT_NE(at, std::string::npos);
    std::string changed = scene;
    changed.replace(at, old_block.size(),
                    "model 10 wide-road\r\ncolour 92 92 100\r\nbox -10 -16 0 10 16 0.5\r\n");
    const std::string scene_path = *work / "renamed.scene";
    write_file(scene_path, changed);
    const run_result r = run_program(scene2svg, {"renamed.scene", "renamed.svg"}, work->path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string svg = read_file(*work / "renamed.svg");
    // Counted in the unmodified scene; the replacement leaves the object lines unchanged.
    const int straights = models_in_scene(scene)[10];
    EXPECT_GT(straights, 0);
    EXPECT_NE(svg.find(">10 wide-road: " + std::to_string(straights) + "<"), std::string::npos);
    EXPECT_EQ(svg.find("10 straight"), std::string::npos);
    const std::vector<std::vector<std::string>> groups = polygons_of(svg, 10);
    ASSERT_EQ(groups.size(), static_cast<std::size_t>(straights));
    for (const std::vector<std::string>& g : groups) {
        // The road (top 0.5) under the unchanged middle line (top 0.6).
        EXPECT_EQ(g, (std::vector<std::string>{"-10,-16 10,-16 10,16 -10,16",
                                               "-0.5,-8 0.5,-8 0.5,8 -0.5,8"}));
    }
}

TEST(PreviewLibraries, DrawsAModelNoCodeKnowsInItsColour) {
    // Model 42: one box in 12 34 56, #0c2238. Both objects at one height, so
    // nothing is shaded.
    scratch_dir dir;
    // A minimal scene: the standard header, a one-model library and two object lines of model 42.
    write_file(dir / "beacon.scene", header + "models 1\r\nmodel 42 beacon\r\ncolour 12 34 56\r\n"
                                              "box -4 -4 0 4 4 9\r\nend\r\nobjects 2\r\n"
                                              "42 0.000 0.000 0.000 0 0 0.000 1 0\r\n"
                                              "42 0.000 32.000 0.000 0 0 0.000 1 0\r\n");
    const run_result r = run_program(scene2svg, {"beacon.scene", "beacon.svg"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string svg = read_file(dir / "beacon.svg");
    EXPECT_EQ(polygons_of(svg, 42), (std::vector<std::vector<std::string>>{
                                        {"-4,-4 4,-4 4,4 -4,4"}, {"-4,-4 4,-4 4,4 -4,4"}}));
    // Both stand at one height, so both place the same group, drawn once.
    const std::regex filled(R"re(<polygon points="-4,-4 4,-4 4,4 -4,4" fill="#0c2238"/>)re");
    // Exactly one filled polygon means that both uses share a single group definition.
    EXPECT_EQ(
        std::distance(std::sregex_iterator(svg.begin(), svg.end(), filled), std::sregex_iterator()),
        1);
    // The legend shows the library's model name and its object count, "42 beacon: 2".
    EXPECT_NE(svg.find(">42 beacon: 2<"), std::string::npos);
}

TEST_F(PreviewSamples, ShowsPlaceholdersForALibraryThatIsNotOurs) {
    // The replacement library contains "<" and "&", so the xmllint run at the end also checks that
    // such text leaves the SVG well-formed.
    const std::string scene = with_library(read_file(path(samples[0], ".scene")),
                                           "Model set for another viewer, v2\r\n"
                                           "sphere 10 radius=3 <red>\r\nbox & more\r\n");
    write_file(*work / "foreign.scene", scene);
    const run_result r = run_program(scene2svg, {"foreign.scene", "foreign.svg"}, work->path());
    EXPECT_EQ(r.status, 0);
    // An unrecognised library is not an error: exit status 0 with a single note.
    EXPECT_EQ(r.output, "Note: the model library in 'foreign.scene' is not ours; every object is "
                        "shown as a placeholder\r\n");
    const std::string svg = read_file(*work / "foreign.svg");
    const std::map<int, int> lines = models_in_scene(scene);
    EXPECT_EQ(total(lines), samples[0].objects);
    EXPECT_EQ(shapes_in_svg(svg), lines);
    for (const auto& [model, count] : lines) {
        SCOPED_TRACE(model);
        const std::vector<std::vector<std::string>> groups = polygons_of(svg, model);
        ASSERT_EQ(groups.size(), static_cast<std::size_t>(count));
        for (const std::vector<std::string>& g : groups) {
            // Each placeholder is the same 32-by-32 square centred on the model's origin, whatever
            // the model.
            EXPECT_EQ(g, std::vector<std::string>{"-16,-16 16,-16 16,16 -16,16"});
        }
        std::string legend = ">";
        // For example, model 8 with one line expects ">8 placeholder: 1<".
        legend += std::to_string(model) + " placeholder: " + std::to_string(count) + "<";
        EXPECT_NE(svg.find(legend), std::string::npos);
    }
    const std::optional<std::string> xmllint = on_path("xmllint");
    // Skipped only after all other checks have run, so only the well-formedness check is lost.
    if (!xmllint) {
        GTEST_SKIP() << "xmllint not found (Debian package libxml2-utils)";
    }
    const run_result lint = run_program(*xmllint, {"--noout", "foreign.svg"}, work->path(), true);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.output, "");
}

// ---- Messages ------------------------------------------------------------------

const std::string scene_text = header + two_models + "objects 2\r\n" + two_lines;

// One scene2svg run: its arguments, the expected standard output and exit status, and whether
// p.svg must exist afterwards.
struct message_case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    int status;
    bool svg_made;                  // whether p.svg exists afterwards
    bool needs_full_device = false; // a run that writes to /dev/full
};

TEST(PreviewMessages, ReportEveryProblemOnStandardOutput) {
    const std::string usage =
        "Wrong number of parameters\r\nExample: " + testsupport::name_in_usage(scene2svg) +
        " scene-file preview.svg\r\n";
    const std::vector<message_case> cases = {
        {"a scene drawn", {"s.scene", "p.svg"}, "", 0, true},
        {"no arguments", {}, usage, 1, false},
        {"one argument", {"s.scene"}, usage, 1, false},
        {"three arguments", {"s.scene", "p.svg", "x"}, usage, 1, false},
        {"a missing scene file",
         {"missing.scene", "p.svg"},
         "Could not open 'missing.scene'\r\n",
         1,
         false},
        {"a directory for the scene file", {"dir", "p.svg"}, "Could not read 'dir'\r\n", 1, false},
        {"a count that does not match",
         {"short.scene", "p.svg"},
         "File 'short.scene', line 16: 'objects 3' must be followed by as many object lines, "
         "found 2\r\n",
         1,
         false},
        {"no count line",
         {"plain.scene", "p.svg"},
         "File 'plain.scene': count line 'objects N' expected, followed by N object lines\r\n",
         1,
         false},
        {"no lighting header",
         {"noheader.scene", "p.svg"},
         "File 'noheader.scene', line 1: 'ambient A' expected, found 'models 2'\r\n",
         1,
         false},
        {"a malformed library",
         {"broken.scene", "p.svg"},
         "File 'broken.scene', line 14: box needs 6 numbers\r\n",
         1,
         false},
        {"a library that is not ours",
         {"foreign.scene", "p.svg"},
         "Note: the model library in 'foreign.scene' is not ours; every object is shown as a "
         "placeholder\r\n",
         0,
         true},
        {"models the library does not define",
         {"undefined.scene", "p.svg"},
         "Note: 'undefined.scene' uses models its library does not define, shown as "
         "placeholders: 42, 77\r\n",
         0,
         true},
        {"an SVG file in a missing directory",
         {"s.scene", "no/p.svg"},
         "Could not open 'no/p.svg'\r\n",
         1,
         false},
        {"a full disk",
         {"s.scene", "/dev/full"},
         "Could not write '/dev/full'\r\n",
         1,
         false,
         true},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The /dev/full case runs only where the device exists and testsupport reports Linux
        // device files; otherwise it is skipped quietly.
        if (c.needs_full_device &&
            (!fs::exists("/dev/full") || !testsupport::linux_device_files())) {
            continue;
        }
        // Every case gets a fresh directory with all the fixture files, so no p.svg from an
        // earlier case can satisfy svg_made.
        scratch_dir dir;
        write_file(dir / "s.scene", scene_text);
        std::string shorter = scene_text;
        // "objects 2" is 9 characters; the count becomes 3 while only two object lines follow.
        shorter.replace(shorter.find("objects 2"), 9, "objects 3");
        write_file(dir / "short.scene", shorter);
        write_file(dir / "plain.scene", "ambient 0.5\r\nmodels 0\r\n");
        write_file(dir / "noheader.scene", two_models + "objects 2\r\n" + two_lines);
        std::string broken = scene_text;
        // 21 characters cover the whole box line of model 8, the first match; its last number is
        // dropped.
        broken.replace(broken.find("box -6 -16 0 6 16 0.5"), 21, "box -6 -16 0 6 16");
        write_file(dir / "broken.scene", broken);
        write_file(dir / "foreign.scene",
                   header + "Another viewer's models\r\ncube 1 1 1\r\nobjects 2\r\n" + two_lines);
        // Models 77 and 42 are not in the library. The note lists them ascending, 42 then 77,
        // though 77 comes first in the file.
        write_file(dir / "undefined.scene", header + two_models + "objects 4\r\n" + two_lines +
                                                "77 0 0 0 0 0 0 1 0\r\n42 0 32 0 0 0 0 1 0\r\n");
        // Gives the "dir" case a path that exists but is a directory; its message is "Could not
        // read", not "Could not open".
        fs::create_directory(dir / "dir");
        // Standard error is not collected here, so every message must arrive on standard output.
        const run_result r = run_program(scene2svg, c.args, dir.path());
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, c.status);
        // Every failing case must leave no p.svg behind, and every successful one must create it.
        EXPECT_EQ(testsupport::file_exists(dir / "p.svg"), c.svg_made);
        if (c.needs_full_device) {
            EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
        }
    }
}

} // namespace
