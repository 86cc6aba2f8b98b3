// The track editor's facts (trackedit/facts.h) as a native program, for the
// tests that hold the WebAssembly module's facts to the native build's:
//
//   edit_facts FACT ARGUMENTS...
//
// run in a folder that holds src/zuxlist and src/mdls4zu, as the module runs
// them.
#include "platform/console.h"
#include "trackedit/facts.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return trackedit::facts_run(argc, argv);
}
