// The four programs: each entry point runs one whole script on the given
// streams and returns the run status, which main returns as the exit status.
// Each program's item kind, where it has one, has a header of its own.
#ifndef DRIVERS_PROGRAMS_H
#define DRIVERS_PROGRAMS_H

#include "drivers/command_loop.h"
#include "drivers/usage.h"

// text_driver: words, ordered byte by byte (text_item.h).
int text_driver_run(DriverIo* io);
extern const ProgramUsage text_driver_usage;
// pair_driver: (key, word) pairs, ordered by key, then by word (pair_item.h).
int pair_driver_run(DriverIo* io);
extern const ProgramUsage pair_driver_usage;
// boxed_int_driver: integers, each in a heap cell of its own (boxed_int_item.h).
int boxed_int_driver_run(DriverIo* io);
extern const ProgramUsage boxed_int_driver_usage;
// int_driver: plain values in the process-wide int_queue, cleared at the end
// of every run.
int int_driver_run(DriverIo* io);
extern const ProgramUsage int_driver_usage;

#endif
