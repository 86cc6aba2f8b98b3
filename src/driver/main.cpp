#include "driver/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return run(argc, argv);
}
