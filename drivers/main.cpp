// The one main of all four programs; the build names the program's entry
// point in DRIVER_ENTRY (text_driver_run, pair_driver_run, ...) and its
// usage in DRIVER_USAGE (text_driver_usage, ...).
#include "drivers/programs.h"
#include "drivers/usage.h"

#ifndef DRIVER_ENTRY
#error "DRIVER_ENTRY must name the program's run function"
#endif
#ifndef DRIVER_USAGE
#error "DRIVER_USAGE must name the program's usage"
#endif

int main(int argc, char** argv) {
    DriverIo io = driver_standard_io();
    int status = usage_run_option(argc, argv, &DRIVER_USAGE);
    if (status == USAGE_NOT_AN_OPTION) {
        usage_name_ignored(argc, argv, DRIVER_USAGE.program, io.err_fd);
        status = DRIVER_ENTRY(&io);
    }
    // Standard output is checked once, where the process ends: lost output
    // replaces the run's status.
    return command_loop_flush_output(&io, status);
}
