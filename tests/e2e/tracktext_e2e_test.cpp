// End-to-end runs of the real trk2txt and txt2trk binaries on real files.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::run_result;
using testsupport::scratch_dir;
using testsupport::write_file;

// Each program path comes from testsupport::program applied to its build macro, and is computed
// once before any test runs.
const std::string trk2txt = testsupport::program(TRK2TXT_BIN);
const std::string txt2trk = testsupport::program(TXT2TRK_BIN);

// The program itself becomes argv[0] and args follow in order; the run happens in cwd, so relative
// file names in args resolve against that folder.
run_result run(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_program(std::move(argv), cwd);
}

// Base names of the tracks under samples/; each is opened as name + ".trk".
const char* const sample_names[] = {"circuit",   "full-grid", "start-0",     "start-90",
                                    "start-180", "start-270", "terrain-only"};

// Every sample reuses the same t.txt and t.trk names, so each round trip replaces the previous
// sample's files.
TEST(TrackTextPrograms, EverySampleRoundTripsThroughBothPrograms) {
    scratch_dir dir;
    for (const char* name : sample_names) {
        // The trace tags any failure with the sample name, since one loop covers all seven tracks.
        SCOPED_TRACE(name);
        const std::string track = testsupport::source_dir() + "/samples/" + name + ".trk";
        const run_result to_text = run(trk2txt, {track, dir / "t.txt"}, dir.path());
        EXPECT_EQ(to_text.status, 0);
        const run_result back = run(txt2trk, {dir / "t.txt", dir / "t.trk"}, dir.path());
        EXPECT_EQ(back.status, 0);
        // txt2trk must print nothing on success; trk2txt's output is not compared because it
        // reports start elements and unknown codes, as later tests show.
        EXPECT_EQ(back.output, "");
        EXPECT_EQ(read_file(dir / "t.trk"), read_file(track));
    }
}

// Zero, one and three arguments must all fail, because each program wants exactly an input and an
// output; the usage ends its lines with CRLF and names the program as name_in_usage gives it.
TEST(TrackTextPrograms, WrongArgumentCountPrintsTheUsage) {
    scratch_dir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a"}, {"a", "b", "c"}}) {
        const run_result a = run(trk2txt, args, dir.path());
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(a.output, "Wrong number of parameters\r\nExample: " +
                                testsupport::name_in_usage(trk2txt) + " track.trk out.txt\r\n");
        const run_result b = run(txt2trk, args, dir.path());
        EXPECT_EQ(b.status, 1);
        EXPECT_EQ(b.output, "Wrong number of parameters\r\nExample: " +
                                testsupport::name_in_usage(txt2trk) + " in.txt out.trk\r\n");
    }
}

TEST(TrackTextPrograms, BadTextLeavesNoTrackFile) {
    scratch_dir dir;
    write_file(dir / "bad.txt", "# my track\ntrk2scene-track 1\nelements\n0 0 300\n");
    const run_result r = run(txt2trk, {"bad.txt", "out.trk"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "File 'bad.txt', line 4, column 5: code '300' out of range, expected 0 "
                        "to 255\r\n");
    // On a parse error no output file is created.
    EXPECT_FALSE(file_exists(dir / "out.trk"));
    // An older track of that name stays as it was.
    write_file(dir / "out.trk", "old");
    // A failing run must not truncate or replace an existing output file.
    EXPECT_EQ(run(txt2trk, {"bad.txt", "out.trk"}, dir.path()).status, 1);
    EXPECT_EQ(read_file(dir / "out.trk"), "old");
}

TEST(TrackTextPrograms, MissingInputsAndOverwritingTheInput) {
    scratch_dir dir;
    const run_result a = run(trk2txt, {"none.trk", "out.txt"}, dir.path());
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.output, "Could not open 'none.trk'\r\n");
    const run_result b = run(txt2trk, {"none.txt", "out.trk"}, dir.path());
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.output, "Could not open 'none.txt'\r\n");
    EXPECT_FALSE(file_exists(dir / "out.txt"));
    EXPECT_FALSE(file_exists(dir / "out.trk"));

    write_file(dir / "t.trk", "12345");
    // "./t.trk" spells the input's path another way, yet it is still refused; the message quotes
    // the output as given, and the 5-byte input keeps its bytes.
    const run_result c = run(trk2txt, {"t.trk", "./t.trk"}, dir.path());
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.output, "Will not write the output over the input file './t.trk'\r\n");
    EXPECT_EQ(read_file(dir / "t.trk"), "12345");
}

// Writes a text that txt2trk accepts (all zeros, code 7 at the north-west
// corner of the element layer) and converts it.
TEST(TrackTextPrograms, SmallTrackFromText) {
    scratch_dir dir;
    // The element layer's 30 rows of 30 codes come first, then a "terrain" line, then 30 terrain
    // rows; only the first code of the first element row is 7.
    std::string text = "trk2scene-track 1\nelements\n";
    for (int layer = 0; layer < 2; ++layer) {
        for (int r = 1; r <= 30; ++r) {
            text += layer == 0 && r == 1 ? "7" : "0";
            for (int c = 2; c <= 30; ++c) {
                text += " 0";
            }
            text += "\n";
        }
        if (layer == 0) {
            text += "terrain\n";
        }
    }
    write_file(dir / "t.txt", text);
    const run_result r = run(txt2trk, {"t.txt", "t.trk"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    // The expected track is 1801 bytes, all zero except one: 2 layers of 900 cells, plus one more
    // byte.
    std::string expected(1801, '\0');
    // The first text row is stored as the last 30-cell block of the element layer, so its first
    // cell lands at offset 870.
    expected[870] = 7; // cell (1, 1): 30 (30 - 1) + 0
    EXPECT_EQ(read_file(dir / "t.trk"), expected);
}

// The circuit (docs/samples.md) uses code 14, the fenced north-south
// straight, in column 15 from row 9 to row 13, and has its start straight
// (code 70, unturned) at column 8, row 17.
TEST(TrackTextPrograms, CircuitWithAListLackingOneOfItsCodes) {
    scratch_dir dir;
    std::string list = read_file(testsupport::source_dir() + "/src/zuxlist");
    // The entry for code 14 is exactly 14 characters with its newline, so the erase removes that
    // one line and nothing else.
    const std::size_t at = list.find("n 14 t 12 r 0\n");
    ASSERT_NE(at, std::string::npos);
    list.erase(at, 14);
    // trk2txt opens the relative path src/zuxlist, so running it in dir makes it read this
    // shortened copy.
    write_file(dir / "src/zuxlist", list);
    const std::string circuit = testsupport::source_dir() + "/samples/circuit.trk";
    const run_result r = run(trk2txt, {circuit, "c.txt"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // Lacking a code is only a report: the status is still 0, each cell holding code 14 is listed,
    // and the text is still written.
    EXPECT_EQ(r.output, "Element code 14 is not in the element list; cells (column,row): (15,9) "
                        "(15,10) (15,11) (15,12) (15,13)\r\n"
                        "Start element at cell (8,17): code 70, quarter turns 0\r\n");
    EXPECT_TRUE(file_exists(dir / "c.txt"));

    // With the whole list every code is known.
    const run_result whole = run(trk2txt, {circuit, dir / "c2.txt"}, testsupport::source_dir());
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.output, "Start element at cell (8,17): code 70, quarter turns 0\r\n");
    // The text is the same with either list, so the list changes only what is reported.
    EXPECT_EQ(read_file(dir / "c2.txt"), read_file(dir / "c.txt"));
}

TEST(TrackTextPrograms, WithoutTheElementListTheTextIsStillWritten) {
    scratch_dir dir;
    write_file(dir / "empty.trk", "");
    // dir holds no src/zuxlist, so the list fails to open, yet the run succeeds and writes the
    // text.
    const run_result r = run(trk2txt, {"empty.trk", "e.txt"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "readtok(): Could not open 'src/zuxlist'\r\n"
                        "Could not read the element list 'src/zuxlist': element codes and start "
                        "elements not checked\r\n");
    const run_result back = run(txt2trk, {"e.txt", "e.trk"}, dir.path());
    EXPECT_EQ(back.status, 0);
    // The empty track round-trips to an empty file.
    EXPECT_EQ(read_file(dir / "e.trk"), "");

    // A malformed list is reported with its own message, the text written.
    write_file(dir / "src/zuxlist", "n 4 x 10 r 0\n");
    // An unreadable list line fails the load just as a missing file does, and the text is still
    // written.
    const run_result m = run(trk2txt, {"empty.trk", "m.txt"}, dir.path());
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.output, "File 'src/zuxlist', line 1: word 'x' not recognized\r\n"
                        "Could not read the element list 'src/zuxlist': element codes and start "
                        "elements not checked\r\n");
    EXPECT_EQ(read_file(dir / "m.txt"), read_file(dir / "e.txt"));
}

// An empty file's cells all read as 255, which our list leaves undefined.
TEST(TrackTextPrograms, ShortFileReportsTheCellsPastItsEnd) {
    scratch_dir dir;
    // The list defines only code 70, so code 255 is unknown.
    write_file(dir / "src/zuxlist", "n 70 t 8 r 2\n");
    // 899 bytes: element cells up to (29, 1) hold code 0, cell (30, 1) is
    // past the end (offset 899) and reads as 255.
    write_file(dir / "short.trk", std::string(899, '\0'));
    const run_result r = run(trk2txt, {"short.trk", "s.txt"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // Only cell (30,1) is reported, because the cells before it hold code 0, which draws no
    // report. None of the bytes is a start element.
    EXPECT_EQ(r.output,
              "Element code 255 is not in the element list; cells (column,row): (30,1)\r\n"
              "No start element\r\n");
}

} // namespace
