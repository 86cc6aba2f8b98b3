// End-to-end runs of the scene2gltf binary: the circuit sample converted by
// the real trk2scene and exported by the real scene2gltf, read back by two
// independent readers (tinygltf, and assimp's importer through `assimp
// info`), and every message of scene2gltf with its exit status.
#include "gltf/glb_reader.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

const std::string scene2gltf = testsupport::program(SCENE2GLTF_BIN);

run_result export_scene(const std::vector<std::string>& args, const std::string& cwd) {
    std::vector<std::string> argv{scene2gltf};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_program(std::move(argv), cwd);
}

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        if (::access((fs::path(dirs.substr(start, colon - start)) / name).c_str(), X_OK) == 0) {
            return true;
        }
        start = colon + 1;
    }
    return false;
}

// The lighting header as trk2scene writes it.
const std::string header = "ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\n"
                           "lightdir -1.0 0.4 0.6\r\nbackground 140 180 210\r\n"
                           "clfactors 1.0 1.0 1.0\r\n";

// The circuit sample, converted and exported once for all tests.
class CircuitExport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        work = new scratch_dir;
        converted = testsupport::run_binary({"samples/circuit.trk", *work / "circuit.scene"},
                                            testsupport::source_dir());
        exported = export_scene({"circuit.scene", "circuit.glb"}, work->path());
    }
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
    }
    static scratch_dir* work;
    static run_result converted;
    static run_result exported;
};

scratch_dir* CircuitExport::work = nullptr;
run_result CircuitExport::converted;
run_result CircuitExport::exported;

// Hand count of the circuit scene (tests/e2e/gltf_e2e_test.cpp's numbers;
// counted on the scene file trk2scene writes for samples/circuit.trk):
//
//   awk 'f { print $1 } /^objects [0-9]+\r$/ { f = 1 }' circuit.scene | sort -n | uniq -c
//
// gives 980 object lines ("objects 980") of 19 distinct models: 8 (1),
// 10 (48), 11 (4), 12 (9), 13 (4), 14 (2), 15 (2), 16 (1), 17 (2), 75 (8),
// 76 (16), 80 (9), 81 (28), 82 (839), 89 (2), 99 (1), 118 (1), 131 (2),
// 133 (1). In src/mdls4zu, models 8, 10, 12, 81 and 131 have two colours,
// the other 14 one: 5 * 2 + 14 = 24 primitives. Their colours: 92 92 100,
// 240 240 240, 150 110 70, 170 170 160, 140 140 130, 70 140 60, 90 150 60,
// 80 160 70, 210 190 130, 200 60 50, 60 110 170: 11 materials.
constexpr int object_lines = 980;
constexpr int models_used = 19;
constexpr int primitives = 24;
constexpr int colours = 11;
// The header has 6 lines and src/mdls4zu 111, so the count line is line 118
// and the object lines are lines 119 to 1098.
constexpr int first_object_line = 119;

TEST_F(CircuitExport, ExportsSilentlyWithStatusZero) {
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(exported.output, "");
    EXPECT_EQ(exported.status, 0);
}

TEST_F(CircuitExport, TinygltfReadsOneNodePerObjectLine) {
    tinygltf::Model doc;
    std::string error;
    ASSERT_TRUE(gltf::load_glb(read_file(*work / "circuit.glb"), doc, error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(doc.nodes.size(), static_cast<std::size_t>(object_lines + 1)); // and the light
    EXPECT_EQ(doc.meshes.size(), static_cast<std::size_t>(models_used));
    EXPECT_EQ(doc.materials.size(), static_cast<std::size_t>(colours));
    std::size_t prims = 0;
    for (const tinygltf::Mesh& m : doc.meshes) {
        prims += m.primitives.size();
    }
    EXPECT_EQ(prims, static_cast<std::size_t>(primitives));
    // The leading line, the base plate, is the first object line; the start
    // element stands at x -1.5, y 20, z -2 (glTF -1.5, -2, -20).
    EXPECT_EQ(doc.nodes.front().name, "118 base-plate, line " + std::to_string(first_object_line));
    // Node i is the object line on line 119 + i.
    for (int i = 0; i < object_lines; ++i) {
        const std::string& name = doc.nodes[i].name;
        const std::string tail = ", line " + std::to_string(first_object_line + i);
        ASSERT_GE(name.size(), tail.size());
        EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
    }
    EXPECT_EQ(doc.nodes.back().name, "light");
    int starts = 0;
    for (const tinygltf::Node& n : doc.nodes) {
        if (n.name.rfind("8 start-straight, line ", 0) == 0) {
            ++starts;
            EXPECT_EQ(n.translation, (std::vector<double>{-1.5, -2, -20}));
        }
    }
    EXPECT_EQ(starts, 1);
    // The header, kept in the scene's extras.
    const tinygltf::Value& extras = doc.scenes.at(0).extras;
    EXPECT_EQ(extras.Get("ambient").GetNumberAsDouble(), 0.5);
    EXPECT_EQ(extras.Get("headlight").GetNumberAsDouble(), 0.3);
    EXPECT_EQ(extras.Get("background").Get(2).GetNumberAsDouble(), 210);
    EXPECT_EQ(doc.scenes[0].name, "circuit.scene");
}

TEST_F(CircuitExport, NamesTheSceneAfterTheFileWithoutItsFolders) {
    // The scene's name is the file's own name, whatever folders the path
    // names in front of it (docs/gltf.md).
    for (const std::string& path : {*work / "circuit.scene", std::string("./circuit.scene")}) {
        SCOPED_TRACE(path);
        const run_result r = export_scene({path, "named.glb"}, work->path());
        ASSERT_EQ(r.status, 0);
        tinygltf::Model doc;
        std::string error;
        ASSERT_TRUE(gltf::load_glb(read_file(*work / "named.glb"), doc, error)) << error;
        EXPECT_EQ(doc.scenes.at(0).name, "circuit.scene");
    }
}

TEST_F(CircuitExport, AssimpReadsTheHandCountedNodesAndMeshes) {
    if (!on_path("assimp")) {
        GTEST_SKIP() << "assimp not found (Debian package assimp-utils)";
    }
    // -r: the file as imported, without assimp's post-processing (which
    // would merge equal meshes). assimp makes one mesh of each glTF
    // primitive, adds a root node above the scene's nodes and a default
    // material behind the file's.
    const run_result r = testsupport::run_program({"assimp", "info", *work / "circuit.glb", "-r"},
                                                  work->path(), true);
    ASSERT_EQ(r.status, 0) << r.output;
    auto count = [&](const std::string& label) {
        std::smatch m;
        const std::regex re("\n" + label + ": *([0-9]+)");
        return std::regex_search(r.output, m, re) ? std::stoi(m[1]) : -1;
    };
    EXPECT_EQ(count("Nodes"), object_lines + 1 + 1); // the object lines, the light, the root
    EXPECT_EQ(count("Meshes"), primitives);
    EXPECT_EQ(count("Materials"), colours + 1);
    EXPECT_EQ(count("Lights"), 1);
}

TEST_F(CircuitExport, SameBytesEveryRun) {
    const run_result again = export_scene({"circuit.scene", "again.glb"}, work->path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(read_file(*work / "again.glb"), read_file(*work / "circuit.glb"));
}

TEST_F(CircuitExport, ForeignAndPartialLibrariesGivePlaceholdersAndANote) {
    const std::string scene = read_file(*work / "circuit.scene");
    const std::size_t count_line = scene.find("objects 980\r\n");
    ASSERT_NE(count_line, std::string::npos);
    // Another viewer's library between the header and the count line.
    write_file(*work / "foreign.scene",
               header + "Library of another viewer\r\n{ 1 2 3 }\r\n" + scene.substr(count_line));
    const run_result foreign = export_scene({"foreign.scene", "foreign.glb"}, work->path());
    EXPECT_EQ(foreign.output, "Note: the model library in 'foreign.scene' is not ours; every "
                              "object is shown as a placeholder\r\n");
    EXPECT_EQ(foreign.status, 0);
    tinygltf::Model doc;
    std::string error;
    ASSERT_TRUE(gltf::load_glb(read_file(*work / "foreign.glb"), doc, error)) << error;
    EXPECT_EQ(doc.nodes.size(), static_cast<std::size_t>(object_lines + 1));
    ASSERT_EQ(doc.meshes.size(), static_cast<std::size_t>(models_used));
    EXPECT_EQ(doc.meshes.front().name, "8 placeholder");

    // Our library without the blocks of models 10 and 82.
    std::string partial = scene;
    for (const char* block : {"model 10 straight\r\n", "model 82 grass\r\n"}) {
        const std::size_t from = partial.find(block);
        ASSERT_NE(from, std::string::npos);
        partial.erase(from, partial.find("end\r\n", from) + 5 - from);
    }
    partial.replace(partial.find("models 22\r\n"), 11, "models 20\r\n");
    write_file(*work / "partial.scene", partial);
    const run_result r = export_scene({"partial.scene", "partial.glb"}, work->path());
    EXPECT_EQ(r.output, "Note: 'partial.scene' uses models its library does not define, shown "
                        "as placeholders: 10, 82\r\n");
    EXPECT_EQ(r.status, 0);
}

struct message_case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    int status;
};

TEST(GltfMessages, ReportEveryProblemOnStandardOutput) {
    const std::string usage =
        "Wrong number of parameters\r\nExample: " + testsupport::name_in_usage(scene2gltf) +
        " scene-file out.glb\r\n";
    const std::string scene = header +
                              "models 1\r\nmodel 7 tile\r\ncolour 1 2 3\r\nbox 0 0 0 1 1 1\r\n"
                              "end\r\nobjects 1\r\n7 0 0 0 0 0 0 1 0\r\n";
    // Line 7 "models 1", 8 "model 5 brick", 9 the colour out of range.
    const std::string bad_library = header +
                                    "models 1\r\nmodel 5 brick\r\ncolour 1 2 300\r\n"
                                    "box 0 0 0 1 1 1\r\nend\r\nobjects 1\r\n5 0 0 0 0 0 0 1 0\r\n";
    std::vector<message_case> cases = {
        {"no arguments", {}, usage, 1},
        {"one argument", {"s.scene"}, usage, 1},
        {"three arguments", {"s.scene", "out.glb", "x"}, usage, 1},
        {"a missing scene file",
         {"missing.scene", "out.glb"},
         "Could not open 'missing.scene'\r\n",
         1},
        {"a directory for the scene file", {"dir", "out.glb"}, "Could not read 'dir'\r\n", 1},
        {"a file that is not a scene",
         {"plain.scene", "out.glb"},
         "File 'plain.scene': count line 'objects N' expected, followed by N object lines\r\n",
         1},
        {"a malformed library",
         {"bad.scene", "out.glb"},
         "File 'bad.scene', line 9: colour needs numbers from 0 to 255\r\n",
         1},
        {"an output file in a missing directory",
         {"s.scene", "no/out.glb"},
         "Could not open 'no/out.glb'\r\n",
         1},
    };
    if (fs::exists("/dev/full") && testsupport::linux_device_files()) {
        cases.push_back(
            {"a full disk", {"s.scene", "/dev/full"}, "Could not write '/dev/full'\r\n", 1});
    }
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        write_file(dir / "s.scene", scene);
        write_file(dir / "bad.scene", bad_library);
        write_file(dir / "plain.scene", "ambient 0.5\r\n");
        fs::create_directory(dir / "dir");
        // A file that a failed run must leave as it was.
        write_file(dir / "out.glb", "old contents");
        const run_result r = export_scene(c.args, dir.path());
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(read_file(dir / "out.glb"), "old contents");
        // Nothing else is left behind: no temporary file, no partial file.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"bad.scene", "dir", "out.glb", "plain.scene",
                                                  "s.scene"}));
    }
}

TEST(GltfMessages, ACompleteRunReplacesTheOutputFile) {
    scratch_dir dir;
    write_file(dir / "s.scene", header + "models 0\r\nobjects 1\r\n7 0 0 0 0 0 0 1 0\r\n");
    write_file(dir / "out.glb", "old contents");
    // Model 7 is not in the (empty) library: a placeholder and its note.
    const run_result r = export_scene({"s.scene", "out.glb"}, dir.path());
    EXPECT_EQ(r.output,
              "Note: 's.scene' uses models its library does not define, shown as placeholders: "
              "7\r\n");
    EXPECT_EQ(r.status, 0);
    const std::string glb = read_file(dir / "out.glb");
    EXPECT_EQ(glb.substr(0, 4), "glTF");
}

} // namespace
