/*
 * Calls keep_going_without_console first, then returns preview::run's result.
 */
#include "platform/console.h"
#include "preview/preview.h"

int main(int argc, char** argv) {
    platform::keep_going_without_console();
    return preview::run(argc, argv);
}
