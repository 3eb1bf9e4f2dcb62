// The one main of all four programs; the build names the program's entry
// point in DRIVER_ENTRY (text_driver_run, pair_driver_run, ...).
#include "drivers/programs.h"

#ifndef DRIVER_ENTRY
#error "DRIVER_ENTRY must name the program's run function"
#endif

int main() {
    const DriverIo io = driver_standard_io();
    // Standard output is checked once, where the process ends: a lost
    // transcript replaces the run's status.
    return command_loop_flush_output(&io, DRIVER_ENTRY(&io));
}
