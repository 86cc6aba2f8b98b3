// Runs many cases of the five programs in one process, for the comparisons of
// another build's programs with the native ones (tests/wasm/compare_programs.mjs):
// starting Node.js or Wine once for each of a thousand cases costs far more
// than the cases themselves.
//
//   program_cases JOBS RESULTS
//
// JOBS holds one case a line, its fields separated by tabs: the case's
// folder (relative to the working directory, into which the run changes for
// the case and out of which it changes back), the program (trk2scene,
// scene2svg, scene2gltf, trk2txt or txt2trk), then its arguments (argv[1]
// ...; argv[0] is the program's name). Each case runs the program's own
// entry point, the one its main calls after setting up the process, on the
// files in its folder, with what it prints captured.
//
// RESULTS receives, for every case in order, a line "STATUS SIZE" (the exit
// status, the number of bytes the run printed) followed by those bytes. What
// this needs a real process for (the arguments as the system hands them
// over, a console that has gone away, signals, device files) stays with the
// programs themselves; the cases given here are plain files in a folder.
//
// Exit status 0 when every case ran (whatever their statuses), 2 when JOBS
// or RESULTS cannot be used or a line names no program or no folder; the
// reason goes to standard error.
#include "driver/run.h"
#include "gltf/scene2gltf.h"
#include "platform/failure.h"
#include "preview/preview.h"
#include "tracktext/programs.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#define t2s_chdir _chdir
#else
#include <unistd.h>
#define t2s_chdir ::chdir
#endif

namespace {

using entry_point = int (*)(int, char**);

entry_point program_named(const std::string& name) {
    if (name == "trk2scene") {
        return driver::run;
    }
    if (name == "scene2svg") {
        return preview::run;
    }
    if (name == "scene2gltf") {
        return gltf::run;
    }
    if (name == "trk2txt") {
        return tracktext::trk2txt_run;
    }
    if (name == "txt2trk") {
        return tracktext::txt2trk_run;
    }
    return nullptr;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

int refuse(const std::string& why) {
    std::cerr << "program_cases: " << why << '\n';
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return refuse("usage: program_cases JOBS RESULTS");
    }
    std::ifstream jobs(argv[1], std::ios::binary);
    if (!jobs) {
        return refuse(std::string("cannot read ") + argv[1]);
    }
    std::FILE* const results = std::fopen(argv[2], "wb");
    if (results == nullptr) {
        return refuse(std::string("cannot write ") + argv[2]);
    }
    int line_number = 0;
    for (std::string line; std::getline(jobs, line);) {
        ++line_number;
        std::vector<std::string> fields = fields_of(line);
        const entry_point program = fields.size() >= 2 ? program_named(fields[1]) : nullptr;
        if (program == nullptr) {
            return refuse("line " + std::to_string(line_number) + ": no program named");
        }
        if (t2s_chdir(fields[0].c_str()) != 0) {
            return refuse("line " + std::to_string(line_number) + ": no folder " + fields[0]);
        }
        std::vector<char*> args;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            args.push_back(fields[i].data());
        }
        args.push_back(nullptr);
        std::string printed;
        std::string* const before = platform::capture_console(&printed);
        const int status = program(static_cast<int>(args.size() - 1), args.data());
        platform::capture_console(before);
        if (t2s_chdir("..") != 0) {
            return refuse("line " + std::to_string(line_number) + ": cannot leave " + fields[0]);
        }
        std::fprintf(results, "%d %zu\n", status, printed.size());
        std::fwrite(printed.data(), 1, printed.size(), results);
    }
    if (std::fclose(results) != 0) {
        return refuse(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
