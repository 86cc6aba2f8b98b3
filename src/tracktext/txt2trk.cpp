/*
 * Runs txt2trk from the command line, with the arguments first wrapped by platform::command_line.
 */
#include "platform/command_line.h"
#include "platform/console.h"
#include "tracktext/programs.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    const platform::command_line line(argc, argv);
    return tracktext::txt2trk_run(line.argc(), line.argv());
}
