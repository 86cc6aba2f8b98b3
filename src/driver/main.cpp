/*
 * Passes argc and argv through platform::command_line to driver::run and returns its status.
 */
#include "driver/run.h"
#include "platform/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    const platform::command_line line(argc, argv);
    return driver::run(line.argc(), line.argv());
}
