#include "platform/console.h"
#include "tracktext/programs.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return tracktext::txt2trk_run(argc, argv);
}
