#include "tracktext/programs.h"

int main(int argc, char** argv) {
    return tracktext::txt2trk_run(argc, argv);
}
