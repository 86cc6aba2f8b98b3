/*
 * Runs trk2txt from the command line and returns its exit status.
 */
#include "platform/console.h"
#include "tracktext/programs.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return tracktext::trk2txt_run(argc, argv);
}
