// Runs one of the four programs in-process on a fuzz input and checks it
// against the reference interpreter: the input is the script, standard
// output goes to a memory stream and error messages to /dev/null. Both sinks
// are opened once and kept; everything else lives for one input only.
#ifndef FUZZ_DRIVER_HARNESS_H
#define FUZZ_DRIVER_HARNESS_H

#include <cstddef>
#include <cstdint>

#include "drivers/command_loop.h"
#include "fuzz/script_model.h"

struct HarnessProgram {
    const char* name;
    int (*run)(DriverIo* io);
    ScriptKind kind;
    // Whether it reads integers (pair_driver's keys too): only such a
    // program ends a run with STATUS_INT_NOT_PARSED.
    bool int_operands;
};

// Runs the script, checks the status (one of the known ones) and that the
// status and standard output are exactly the reference's; returns the status.
int harness_run(const HarnessProgram* program, const std::uint8_t* data, std::size_t size);

#endif
