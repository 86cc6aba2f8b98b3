// Unit tests of what the track editor asks of a track (src/trackedit/): the
// codes of the cells and cells changed, byte for byte where the track layout
// of docs/formats.md puts them; the objects a cell places, as the converter
// writes them; and the facts as runs with their outputs and messages.
#include "platform/failure.h"
#include "preview/svg_drawing.h"
#include "scenefile/model_library.h"
#include "support/testsupport.h"
#include "trackedit/cell_edit.h"
#include "trackedit/cell_objects.h"
#include "trackedit/facts.h"
#include "tracktext/track_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::scratch_dir;
using testsupport::write_file;
using trackedit::cell_change;
using trackedit::layer;
using trackedit::layers;

namespace {

std::string with(std::string bytes, std::size_t offset, unsigned char code) {
    bytes.replace(offset, 1, 1, static_cast<char>(code));
    return bytes;
}

// ---- Cells read and changed ----------------------------------------------------

// Offsets worked out from docs/formats.md: the element layer starts with
// row 30, 30 bytes a row, so cell (c, r) is byte 30 (30 - r) + c - 1; the
// terrain layer starts at 901 with row 1: 901 + 30 (r - 1) + c - 1.
struct placed_cell {
    int column, row;
    layer which;
    std::size_t offset;
};
const placed_cell layout[] = {
    {1, 30, layer::element, 0},     {30, 30, layer::element, 29},   {1, 1, layer::element, 870},
    {30, 1, layer::element, 899},   {19, 11, layer::element, 588},  {8, 17, layer::element, 397},
    {1, 1, layer::terrain, 901},    {30, 1, layer::terrain, 930},   {1, 2, layer::terrain, 931},
    {30, 30, layer::terrain, 1800}, {19, 11, layer::terrain, 1219},
};

// The index of cell (c, r) in cell_codes: elements row by row from row 1,
// then terrain the same way.
std::size_t code_index(int c, int r, layer which) {
    return (which == layer::terrain ? 900u : 0u) + static_cast<std::size_t>(30 * (r - 1) + c - 1);
}

TEST(CellEdit, AChangedCellIsItsOneByte) {
    const std::string zeros(1801, '\0');
    for (const placed_cell& p : layout) {
        SCOPED_TRACE("cell (" + std::to_string(p.column) + "," + std::to_string(p.row) + ")");
        EXPECT_EQ(trackedit::cell_offset(p.column, p.row, p.which), p.offset);
        const cell_change change{p.column, p.row, p.which, 77};
        const std::string changed = trackedit::with_cells(zeros, {&change, 1});
        EXPECT_EQ(changed, with(zeros, p.offset, 77));
        // Read back where the converter reads it, and nowhere else.
        const std::string codes = trackedit::cell_codes(changed);
        ASSERT_EQ(codes.size(), 1800u);
        EXPECT_EQ(codes, with(std::string(1800, '\0'), code_index(p.column, p.row, p.which), 77));
    }
}

TEST(CellEdit, TheUnusedByteAndTheTailAreKept) {
    std::string track(2000, '\x05');
    track[900] = '\x63';
    const cell_change change{19, 11, layer::element, 4};
    EXPECT_EQ(trackedit::with_cells(track, {&change, 1}), with(track, 588, 4));
    EXPECT_EQ(trackedit::cell_codes(track), std::string(1800, '\x05')) << "900 is no cell";
}

TEST(CellEdit, AShortFileReadsAs255AndGrowsToTheChangedCell) {
    struct grown {
        std::size_t size; // of a file of zeros
        cell_change change;
        std::size_t grown_size;
    };
    const grown cases[] = {
        {0, {1, 30, layer::element, 9}, 1},    // byte 0
        {0, {1, 1, layer::element, 9}, 871},   // byte 870
        {500, {1, 1, layer::terrain, 9}, 902}, // byte 901, past the unused byte
        {1801, {1, 1, layer::terrain, 9}, 1801},
        {1000, {30, 30, layer::terrain, 9}, 1801}, // the last byte of a track
        {1000, {1, 1, layer::terrain, 9}, 1000},   // within the file
    };
    for (const grown& g : cases) {
        SCOPED_TRACE("a file of " + std::to_string(g.size) + " bytes");
        const std::string track(g.size, '\0');
        const std::string changed = trackedit::with_cells(track, {&g.change, 1});
        const std::size_t at =
            trackedit::cell_offset(g.change.column, g.change.row, g.change.which);
        std::string expected = track;
        expected.resize(g.grown_size, '\xff');
        expected[at] = '\x09';
        EXPECT_EQ(changed, expected);
        // Every other cell reads as before: 0 within the file, 255 past it.
        std::string codes = trackedit::cell_codes(track);
        codes[code_index(g.change.column, g.change.row, g.change.which)] = '\x09';
        EXPECT_EQ(trackedit::cell_codes(changed), codes);
    }
    // Worked out by hand: of a 500-byte file, the elements of rows 30 to 15
    // (480 bytes) and columns 1 to 20 of row 14 are in the file.
    const std::string codes = trackedit::cell_codes(std::string(500, '\0'));
    EXPECT_EQ(codes[code_index(20, 14, layer::element)], '\0');
    EXPECT_EQ(codes[code_index(21, 14, layer::element)], '\xff');
    EXPECT_EQ(codes[code_index(30, 15, layer::element)], '\0');
    EXPECT_EQ(codes.substr(900), std::string(900, '\xff'));
}

TEST(CellEdit, ChangesAreMadeInTheirOrder) {
    const std::vector<cell_change> changes = {
        {2, 30, layer::element, 4}, {2, 30, layer::element, 5}, {2, 1, layer::terrain, 6}};
    EXPECT_EQ(trackedit::with_cells(std::string(1801, '\0'), changes),
              with(with(std::string(1801, '\0'), 1, 5), 902, 6));
}

TEST(CellEdit, CellsOutsideTheGridAndCodesOutsideABytesRangeAreRefused) {
    struct refused {
        cell_change change;
        const char* message;
    };
    const refused cases[] = {
        {{0, 1, layer::element, 4},
         "Cell (0,1) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{31, 5, layer::terrain, 4},
         "Cell (31,5) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{1, 0, layer::element, 4},
         "Cell (1,0) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{5, 31, layer::element, 4},
         "Cell (5,31) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{1, 1, layer::element, -1}, "Code -1 is not a cell code: codes run from 0 to 255\r\n"},
        {{1, 1, layer::terrain, 256}, "Code 256 is not a cell code: codes run from 0 to 255\r\n"},
    };
    for (const refused& r : cases) {
        // A good change first: nothing is made when any change is refused.
        const std::vector<cell_change> changes = {{1, 1, layer::element, 4}, r.change};
        try {
            trackedit::with_cells(std::string(1801, '\0'), changes);
            ADD_FAILURE() << "accepted: " << r.message;
        } catch (const platform::failure& f) {
            EXPECT_EQ(f.message.view(), r.message);
        }
    }
}

// ---- What a cell places -------------------------------------------------------------

struct expected_object {
    int model;
    double x, y, z, angle;
    int kind;
};

void expect_objects(const std::vector<scenefile::scene_object>& got,
                    const std::vector<expected_object>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("object " + std::to_string(k));
        EXPECT_EQ(got[k].model, want[k].model);
        EXPECT_EQ(got[k].x, want[k].x);
        EXPECT_EQ(got[k].y, want[k].y);
        EXPECT_EQ(got[k].z, want[k].z);
        EXPECT_EQ(got[k].angle, want[k].angle);
        EXPECT_EQ(got[k].kind, want[k].kind);
        EXPECT_EQ(got[k].line, 0);
    }
}

// The list of the cases below, as the element list would give it:
//   n 4 t 10 r 0 / n 5 t 10 r 1 / n 80 t 10 r 0 t 99 hr 0 /
//   n 81 t 10 r 1 t 99 wr 1 / n 71 t 8 r 1 / n 59 t 118 r 0 /
//   n 6 t 10 r 0 t 10 r 0 / n 7 t 0 r 0 t 12 whr 2
track::element_table test_table() {
    track::element_table t;
    t.entry[4][0] = {10, 0, 0, 0};
    t.entry[5][0] = {10, 0, 0, 1};
    t.entry[80][0] = {10, 0, 0, 0};
    t.entry[80][1] = {99, 0, 1, 0};
    t.entry[81][0] = {10, 0, 0, 1};
    t.entry[81][1] = {99, 1, 0, 1};
    t.entry[71][0] = {8, 0, 0, 1};
    t.entry[59][0] = {118, 0, 0, 0};
    t.entry[6][0] = {10, 0, 0, 0};
    t.entry[6][1] = {10, 0, 0, 0};
    t.entry[7][1] = {12, 1, 1, 2};
    return t;
}

// Hand-worked values: a quarter turn is the float nearest 1.5707963268,
// 1.57079637050628662109375; a half turn the float of 3.1415926536 (also the
// double of twice that quarter), 3.1415927410125732421875. A shift is one
// track unit, 16 scene units. Terrain objects stand at the float -0.002 times
// 16, -0.0320000015199184417724609375; elements on terrain 6 at 0.88f times 16,
// 14.0799999237060546875; the plateau (terrain 6) at the float of 0.88f plus
// -0.002f, 0.878000020980835..., times 16: 14.048000335693359375. A start element turned by a
// quarter has its angle mirrored, 2 pi - a: the float of 6.2831853072 - 1.57079637050628662109375,
// 4.7123889923095703125.
constexpr double quarter = 1.57079637050628662109375;
constexpr double half = 3.1415927410125732421875;
constexpr double ground = -0.0320000015199184417724609375;
constexpr double raised = 14.0799999237060546875;
constexpr double mirrored = 4.7123889923095703125;
constexpr double plateau = 14.048000335693359375;

TEST(CellObjects, AsTheConverterWritesThemAroundTheCell) {
    const track::element_table table = test_table();
    struct cell_case {
        const char* what;
        int element, terrain;
        layers which;
        std::vector<expected_object> objects;
    };
    const cell_case cases[] = {
        {"a straight", 4, 0, layers::element, {{10, 0, 0, 0, 0, 1}}},
        {"turned a quarter", 5, 0, layers::element, {{10, 0, 0, 0, quarter, 1}}},
        {"two entries, the second shifted south, with its companion",
         80,
         0,
         layers::element,
         {{10, 0, 0, 0, 0, 1}, {99, 0, -16, 0, 0, 1}, {133, 0, -16, 11.25, 0, 3}}},
        {"shifted east",
         81,
         0,
         layers::element,
         {{10, 0, 0, 0, quarter, 1}, {99, 16, 0, 0, quarter, 1}, {133, 16, 0, 11.25, quarter, 3}}},
        {"only the second entry, shifted both ways",
         7,
         0,
         layers::element,
         {{12, 16, -16, 0, half, 1}}},
        {"grass", 0, 1, layers::terrain, {{82, 0, 0, ground, 0, 1}}},
        {"a plateau raises the element", 4, 6, layers::element, {{10, 0, 0, raised, 0, 1}}},
        {"both layers, the terrain first",
         4,
         6,
         layers::both,
         {{80, 0, 0, plateau, 0, 1}, {10, 0, 0, raised, 0, 1}}},
        {"on slope 8 code 5 is the sloped straight 89 turned with the slope",
         5,
         8,
         layers::element,
         {{89, 0, 0, 0, quarter, 1}}},
        {"on slope 7 code 59 is 118, written as 66", 59, 7, layers::element, {{66, 0, 0, 0, 0, 1}}},
        {"a start element turned a quarter", 71, 0, layers::element, {{8, 0, 0, 0, mirrored, 1}}},
        {"two entries alike are written once", 6, 0, layers::element, {{10, 0, 0, 0, 0, 1}}},
        {"a code the list lacks", 9, 1, layers::element, {}},
        {"a terrain code that places nothing", 4, 19, layers::terrain, {}},
    };
    try {
        trackedit::cell_objects(table, 256, 0, layers::element);
        ADD_FAILURE() << "code 256 placed";
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message.view(), "Code 256 is not a cell code: codes run from 0 to 255\r\n");
    }
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string console;
        std::string* before = platform::capture_console(&console);
        const std::vector<scenefile::scene_object> got =
            trackedit::cell_objects(table, c.element, c.terrain, c.which);
        platform::capture_console(before);
        expect_objects(got, c.objects);
        EXPECT_EQ(console, "") << "no rotation line";
    }
}

// The leading object line of an unturned scene without offsets stands 480
// scene units east and north of the track's origin (30 track units: the
// corner of cells (30, 1) less one unit), 0.05 under it.
TEST(CellObjects, WhatStandsOnNoCellIsTheLeadingObject) {
    expect_objects(trackedit::ground_objects(), {{118, 480, 480, -0.05, 0, 1}});
}

// ---- The facts as runs -----------------------------------------------------------------

// A folder with an element list and a model library of the test's own.
struct facts_folder {
    scratch_dir dir;

    facts_folder(const std::string& list, const std::string& library) {
        write_file(dir / "src/zuxlist", list);
        write_file(dir / "src/mdls4zu", library);
    }

    // Runs `facts args...` in the folder: its status and console.
    testsupport::run_result run(std::vector<std::string> args) const {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        args.insert(args.begin(), "facts");
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        testsupport::run_result result;
        std::string* before = platform::capture_console(&result.output);
        result.status = trackedit::facts_run(static_cast<int>(args.size()), argv.data());
        platform::capture_console(before);
        std::filesystem::current_path(previous);
        return result;
    }

    std::string file(const std::string& name) const { return testsupport::read_file(dir / name); }
    bool has(const std::string& name) const { return testsupport::file_exists(dir / name); }
};

const std::string small_list = "n 4 t 10 r 0\nn 80 t 10 r 0\nt 99 hr 0\nn 200 t 77 r 0\n";
// CR LF line ends and a CR before a letter, which the copy into a scene
// drops.
const std::string small_library = "models 3\r\n"
                                  "model 10 straight\r\n"
                                  "colour 92 92 100\r\n"
                                  "box -6 -16 0 6 16 0.5\r\n"
                                  "end\r\n"
                                  "model 82 green-2\r\n"
                                  "colour 0 160 0\r\n"
                                  "box -16 -16 -2 16 16 0\r\n"
                                  "end\r\n"
                                  "model 99 po\rsts\r\n"
                                  "colour 200 80 70\r\n"
                                  "box -9 -1 0 -7 1 14\r\n"
                                  "end\r\n";

TEST(Facts, CodesWithTheNamesOfTheirModels) {
    const facts_folder f(small_list, small_library);
    auto r = f.run({"codes", "element", "codes.json"});
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(r.status, 0);
    // 99 has its companion 133, which the library lacks: the placeholder; 77
    // is the library's placeholder too.
    EXPECT_EQ(f.file("codes.json"),
              R"({"codes":[{"code":4,"objects":[{"model":10,"name":"straight"}]},)"
              R"({"code":80,"objects":[{"model":10,"name":"straight"},)"
              R"({"model":99,"name":"posts"},{"model":133,"name":"placeholder"}]},)"
              R"({"code":200,"objects":[{"model":77,"name":"placeholder"}]}]})");
    r = f.run({"codes", "terrain", "terrain.json"});
    ASSERT_EQ(r.status, 0);
    const std::string terrain = f.file("terrain.json");
    const std::string grass = R"({"codes":[{"code":1,"objects":[{"model":82,"name":"green-2"}]},)";
    EXPECT_EQ(terrain.substr(0, grass.size()), grass);
    // Codes 1 to 18 place a ground model each, as docs/formats.md lists them.
    for (int code = 1; code <= 18; ++code) {
        EXPECT_NE(terrain.find("{\"code\":" + std::to_string(code) + ","), std::string::npos);
    }
    EXPECT_EQ(terrain.find("{\"code\":19,"), std::string::npos);
}

TEST(Facts, WhatACellHolds) {
    const facts_folder f(small_list, small_library);
    std::string track(1801, '\0');
    track[588] = '\x50';  // element (19, 11): code 80
    track[1219] = '\x01'; // terrain (19, 11): grass
    write_file(f.dir / "t.trk", track);
    ASSERT_EQ(f.run({"cell", "t.trk", "19", "11", "cell.json"}).status, 0);
    EXPECT_EQ(f.file("cell.json"),
              R"({"column":19,"row":11,)"
              R"("element":{"code":80,"offset":588,"inFile":true,"notInList":false},)"
              R"("terrain":{"code":1,"offset":1219,"inFile":true},"objects":[)"
              R"({"layer":"terrain","model":82,"name":"green-2"},)"
              R"({"layer":"element","model":10,"name":"straight"},)"
              R"({"layer":"element","model":99,"name":"posts"},)"
              R"({"layer":"element","model":133,"name":"placeholder"}]})");
    // Past the end of a short file both codes read 255, which the list does
    // not name.
    write_file(f.dir / "short.trk", std::string(600, '\0'));
    ASSERT_EQ(f.run({"cell", "short.trk", "1", "10", "cell.json"}).status, 0);
    EXPECT_EQ(f.file("cell.json"),
              R"({"column":1,"row":10,)"
              R"("element":{"code":255,"offset":600,"inFile":false,"notInList":true},)"
              R"("terrain":{"code":255,"offset":1171,"inFile":false},"objects":[]})");
    // Code 0, the empty cell, is no code missing from the list.
    ASSERT_EQ(f.run({"cell", "short.trk", "1", "30", "cell.json"}).status, 0);
    EXPECT_EQ(f.file("cell.json"),
              R"({"column":1,"row":30,)"
              R"("element":{"code":0,"offset":0,"inFile":true,"notInList":false},)"
              R"("terrain":{"code":255,"offset":1771,"inFile":false},"objects":[]})");
}

TEST(Facts, StartElementsInTheConvertersOrderTheLastTurningTheScene) {
    // Code 70 places a start element (model 8) with one quarter turn, code 71
    // one as its second entry, turned twice.
    const facts_folder f("n 70 t 8 r 1\nn 71 t 10 r 0\nt 8 r 2\n", small_library);
    std::string track(1801, '\0');
    track[30 * (30 - 17) + 8 - 1] = 70; // (8, 17)
    track[30 * (30 - 2) + 20 - 1] = 71; // (20, 2): met first, row 2
    track[30 * (30 - 17) + 3 - 1] = 71; // (3, 17): before (8, 17) in its row
    write_file(f.dir / "t.trk", track);
    ASSERT_EQ(f.run({"starts", "t.trk", "out"}).status, 0);
    EXPECT_EQ(f.file("out"),
              R"({"starts":[{"column":20,"row":2,"code":71,"turns":2,"turnsScene":false},)"
              R"({"column":3,"row":17,"code":71,"turns":2,"turnsScene":false},)"
              R"({"column":8,"row":17,"code":70,"turns":1,"turnsScene":true}]})");
    write_file(f.dir / "none.trk", std::string(1801, '\0'));
    ASSERT_EQ(f.run({"starts", "none.trk", "out"}).status, 0);
    EXPECT_EQ(f.file("out"), R"({"starts":[]})");
}

TEST(Facts, NotesOfWhatDoesNotLookLikeATrack) {
    // Code 70 places a start element (model 8), code 4 a straight; 9 and 200
    // are not in the list.
    const facts_folder f("n 70 t 8 r 0\nn 4 t 10 r 0\n", small_library);
    std::string one_start(1801, '\0');
    one_start[30 * (30 - 17) + 8 - 1] = 70; // (8, 17)
    std::string two_starts = one_start;
    two_starts[30 * (30 - 2) + 20 - 1] = 70; // (20, 2), met first
    std::string missing = one_start;
    missing[0] = 9;                          // (1, 30)
    missing[1] = 9;                          // (2, 30)
    missing[30 * (30 - 1) + 5 - 1] = '\xc8'; // (5, 1): 200
    missing[30 * (30 - 1) + 6 - 1] = 4;      // (6, 1): in the list
    // 17 bytes: every other byte reads as 255, an element code the list lacks
    // on 900 - 17 cells, and no start element.
    const struct {
        const char* name;
        std::string track;
        std::string notes;
    } cases[] = {
        {"one.trk", one_start, ""},
        {"two.trk", two_starts,
         "2 start elements: the converter turns the scene by the last it meets, at column 8, row "
         "17\r\n"},
        {"none.trk", std::string(1801, '\0'), "No start element: the scene is not turned\r\n"},
        {"missing.trk", missing,
         "Element codes not in the element list, which place nothing: 9 (2 cells), 200 (1 "
         "cell)\r\n"},
        {"long.trk", one_start + std::string(100, 'x'),
         "'long.trk' is 1901 bytes long, not the 1801 of a track file: the converter reads its "
         "first 1801 bytes\r\n"},
        {"short.trk", std::string(17, '\0'),
         "'short.trk' is 17 bytes long, not the 1801 of a track file: the converter reads every "
         "byte past its end as 255\r\n"
         "No start element: the scene is not turned\r\n"
         "Element codes not in the element list, which place nothing: 255 (883 cells)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(f.dir / c.name, c.track);
        ASSERT_EQ(f.run({"notes", c.name, "out"}).status, 0);
        EXPECT_EQ(f.file("out"), c.notes);
    }
}

TEST(Facts, ANewTrackIsEmptyOnTheTerrainChosen) {
    const facts_folder f(small_list, small_library);
    ASSERT_EQ(f.run({"new", "1", "out"}).status, 0);
    // Elements and the unused byte 0, the 900 terrain bytes from 901 on 1.
    EXPECT_EQ(f.file("out"), std::string(901, '\0') + std::string(900, '\1'));
    ASSERT_EQ(f.run({"new", "0", "zero"}).status, 0);
    EXPECT_EQ(f.file("zero"), std::string(1801, '\0'));
    EXPECT_EQ(f.run({"new", "256", "x"}).output,
              "Code 256 is not a cell code: codes run from 0 to 255\r\n");
}

TEST(Facts, TheTextGetsTheChangeOfTheTrack) {
    const facts_folder f(small_list, small_library);
    const std::string before(1801, '\0');
    const std::string text = "# mine\n" + tracktext::track_to_text(before);
    write_file(f.dir / "t.txt", text);
    write_file(f.dir / "before.trk", before);
    write_file(f.dir / "after.trk", with(before, 588, 4));
    ASSERT_EQ(f.run({"text", "t.txt", "before.trk", "after.trk", "out.txt"}).status, 0);
    EXPECT_EQ(f.file("out.txt"), "# mine\n" + tracktext::track_to_text(with(before, 588, 4)));
    // The text's name in its messages; no output over an input.
    write_file(f.dir / "bad.txt", "trk2scene-track 2\n");
    EXPECT_EQ(f.run({"text", "bad.txt", "before.trk", "after.trk", "out2"}).output,
              "File 'bad.txt', line 1, column 17: unknown version '2', expected 1\r\n");
    EXPECT_EQ(f.run({"text", "t.txt", "before.trk", "after.trk", "after.trk"}).output,
              "Will not write the output over the input file 'after.trk'\r\n");
    EXPECT_FALSE(f.has("out2"));
}

TEST(Facts, WhereATextIsWrongAsNumbers) {
    const facts_folder f(small_list, small_library);
    const std::string good = tracktext::track_to_text(std::string(1801, '\0'));
    struct text_case {
        const char* what;
        std::string text;
        const char* json;
    };
    const text_case cases[] = {
        // "trk2scene-track " is 16 bytes: the version starts at column 17.
        {"a version it does not know", "trk2scene-track 2\n", "{\"line\":1,\"column\":17}"},
        // The same place two lines down, under two comment lines.
        {"below comments", "# a\n# b\ntrk2scene-track 2\n", "{\"line\":3,\"column\":17}"},
        {"a text it reads", good, "{}"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(f.dir / "t.txt", c.text);
        ASSERT_EQ(f.run({"fault", "t.txt", "out"}).status, 0);
        EXPECT_EQ(f.file("out"), c.json);
    }
    // The message txt2trk prints names the same place.
    write_file(f.dir / "bad.txt", "# a\n# b\ntrk2scene-track 2\n");
    EXPECT_EQ(f.run({"text", "bad.txt", "bad.txt", "bad.txt", "out2"}).output,
              "File 'bad.txt', line 3, column 17: unknown version '2', expected 1\r\n");
    // No output over its input.
    EXPECT_EQ(f.run({"fault", "t.txt", "t.txt"}).output,
              "Will not write the output over the input file 't.txt'\r\n");
}

TEST(Facts, CellsSetAndPictures) {
    const facts_folder f(small_list, small_library);
    write_file(f.dir / "t.trk", std::string(1801, '\0'));
    ASSERT_EQ(
        f.run({"set", "t.trk", "out.trk", "19", "11", "element", "4", "19", "11", "terrain", "1"})
            .status,
        0);
    EXPECT_EQ(f.file("out.trk"), with(with(std::string(1801, '\0'), 588, 4), 1219, 1));
    ASSERT_EQ(f.run({"cells", "out.trk", "cells"}).status, 0);
    EXPECT_EQ(f.file("cells"), with(with(std::string(1800, '\0'), 300 + 18, 4), 900 + 300 + 18, 1));

    ASSERT_EQ(f.run({"pictures", "p", "4", "0", "element", "0", "1", "terrain"}).status, 0);
    // Each picture followed by a NUL: the straight, and the grass tile whose
    // top at z -0.032 is shaded as z 0.
    EXPECT_EQ(f.file("p"), "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-16 -16 32 32\" "
                           "width=\"32\" height=\"32\">\n"
                           "<g transform=\"matrix(1 0 0 -1 0 0)\">\n"
                           "<g transform=\"translate(0 0) rotate(0)\"><polygon "
                           "points=\"-6,-16 6,-16 6,16 -6,16\" fill=\"#5c5c64\"/></g>\n"
                           "</g>\n</svg>\n" +
                               std::string(1, '\0') +
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-16 -16 32 "
                               "32\" width=\"32\" height=\"32\">\n"
                               "<g transform=\"matrix(1 0 0 -1 0 0)\">\n"
                               "<g transform=\"translate(0 0) rotate(0)\"><polygon "
                               "points=\"-16,-16 16,-16 16,16 -16,16\" fill=\"#00a000\"/></g>\n"
                               "</g>\n</svg>\n" +
                               std::string(1, '\0'));
}

TEST(Facts, TheGroundIsThePictureOfTheLeadingObject) {
    const facts_folder f(small_list, "models 1\nmodel 118 plate\ncolour 60 110 170\n"
                                     "box -500 -500 -4 500 500 0\nend\n");
    ASSERT_EQ(f.run({"ground", "out"}).status, 0);
    // The plate reaches 500 units from (480, 480): x from -20 to 980, and y
    // from -20 to 980, which is -980 to 20 down the picture.
    EXPECT_EQ(f.file("out"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-20 -980 1000 1000\" "
              "width=\"1000\" height=\"1000\">\n<g transform=\"matrix(1 0 0 -1 0 0)\">\n"
              "<g transform=\"translate(480 480) rotate(0)\"><polygon "
              "points=\"-500,-500 500,-500 500,500 -500,500\" fill=\"#3c6eaa\"/></g>\n"
              "</g>\n</svg>\n");
}

TEST(Facts, EveryFaultIsAMessageAndLeavesNoOutput) {
    struct fault {
        std::vector<std::string> args;
        const char* message;
    };
    const fault cases[] = {
        {{}, "Wrong number of parameters for 'facts'\r\n"},
        {{"draw"}, "Unknown fact 'draw'\r\n"},
        {{"cells", "t.trk"}, "Wrong number of parameters for 'cells'\r\n"},
        {{"set", "t.trk", "out", "1", "1", "element"}, "Wrong number of parameters for 'set'\r\n"},
        {{"set", "t.trk", "out", "1", "x1", "element", "4"}, "'x1' is not a number\r\n"},
        {{"set", "t.trk", "out", "1", "1", "ground", "4"}, "'ground' is not a layer\r\n"},
        {{"set", "t.trk", "out", "1", "1", "element", "1234567890"},
         "'1234567890' is not a number\r\n"},
        {{"set", "t.trk", "out", "1", "31", "element", "4"},
         "Cell (1,31) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{"set", "t.trk", "out", "1", "1", "terrain", "-3"},
         "Code -3 is not a cell code: codes run from 0 to 255\r\n"},
        {{"set", "none.trk", "out", "1", "1", "terrain", "3"}, "Could not open 'none.trk'\r\n"},
        {{"cells", "big.trk", "out"},
         "File 'big.trk' is larger than 1048576 bytes, the limit for a track file\r\n"},
        {{"cell", "t.trk", "0", "1", "out"},
         "Cell (0,1) is outside the grid: columns and rows run from 1 to 30\r\n"},
        {{"codes", "both", "out"}, "'both' is not a layer\r\n"},
        {{"pictures", "out", "4", "256", "both"},
         "Code 256 is not a cell code: codes run from 0 to 255\r\n"},
        {{"pictures", "out", "4", "1", "all"}, "'all' is not a layer\r\n"},
        {{"ground", "out", "x"}, "Wrong number of parameters for 'ground'\r\n"},
        {{"starts", "t.trk"}, "Wrong number of parameters for 'starts'\r\n"},
        {{"new", "-1", "out"}, "Code -1 is not a cell code: codes run from 0 to 255\r\n"},
        {{"new", "one", "out"}, "'one' is not a number\r\n"},
        {{"text", "t.trk", "t.trk", "out"}, "Wrong number of parameters for 'text'\r\n"},
        {{"fault", "t.trk"}, "Wrong number of parameters for 'fault'\r\n"},
    };
    const facts_folder f(small_list, small_library);
    write_file(f.dir / "t.trk", std::string(1801, '\0'));
    write_file(f.dir / "big.trk", std::string((1 << 20) + 1, '\0'));
    for (const fault& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = f.run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, c.message);
        EXPECT_FALSE(f.has("out"));
    }
    // An output named as the track read is refused, and the track kept.
    write_file(f.dir / "out", std::string(1801, '\x07'));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"set", "out", "out", "1", "1", "element", "4"},
                                               {"cells", "out", "out"},
                                               {"cell", "out", "1", "1", "out"}}) {
        const auto r = f.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "Will not write the output over the input file 'out'\r\n");
        EXPECT_EQ(f.file("out"), std::string(1801, '\x07'));
    }
    std::filesystem::remove(f.dir / "out");
    std::vector<std::string> many = {"pictures", "out"};
    for (int k = 0; k < 257; ++k) {
        many.insert(many.end(), {"0", "1", "terrain"});
    }
    EXPECT_EQ(f.run(many).output, "More than 256 pictures at once\r\n");
}

TEST(Facts, TheElementListAndLibraryAsTheConverterReadsThem) {
    {
        const facts_folder f("n 4 t 10 n 5 t 10 r 0\n", small_library);
        const auto r = f.run({"codes", "element", "out"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "Some error\r\n");
        // Terrain pictures and codes need no element list.
        EXPECT_EQ(f.run({"pictures", "out", "4", "1", "terrain"}).status, 0);
    }
    {
        const facts_folder f(small_list, "models 1\nmodel 10 straight\nbox 1 2\nend\n");
        const auto r = f.run({"codes", "terrain", "out"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output.substr(0, 27), "File 'src/mdls4zu', line 3:") << r.output;
    }
    {
        const facts_folder f(small_list, small_library);
        std::filesystem::remove(f.dir / "src/mdls4zu");
        EXPECT_EQ(f.run({"codes", "terrain", "out"}).output, "Could not open 'mdls4zu'\r\n");
        std::filesystem::create_directory(f.dir / "src/mdls4zu");
        EXPECT_EQ(f.run({"codes", "terrain", "out"}).output, "Could not read 'mdls4zu'\r\n");
    }
    {
        // A library that is not ours: every model is the placeholder.
        const facts_folder f(small_list, "a library of another viewer\n");
        ASSERT_EQ(f.run({"codes", "element", "out"}).status, 0);
        const std::string first =
            R"({"codes":[{"code":4,"objects":[{"model":10,"name":"placeholder"}]})";
        EXPECT_EQ(f.file("out").substr(0, first.size()), first);
    }
}

} // namespace
