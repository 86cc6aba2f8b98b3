#include "tracktext/programs.h"

int main(int argc, char** argv) {
    return tracktext::trk2txt_run(argc, argv);
}
