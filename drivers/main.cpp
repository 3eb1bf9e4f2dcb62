// The one main of all four programs; the build names the program's entry
// point in DRIVER_ENTRY (text_driver_run, pair_driver_run, ...) and its name
// in DRIVER_NAME.
#include "drivers/programs.h"
#include "drivers/usage.h"

#ifndef DRIVER_ENTRY
#error "DRIVER_ENTRY must name the program's run function"
#endif
#ifndef DRIVER_NAME
#error "DRIVER_NAME must hold the program's name"
#endif

int main(int argc, char** argv) {
    const int option_status = usage_run_option(argc, argv, DRIVER_NAME);
    if (option_status != USAGE_NOT_AN_OPTION) {
        return option_status;
    }
    const DriverIo io = driver_standard_io();
    return DRIVER_ENTRY(&io);
}
