// The fuzz input is a whole script for pair_driver ((key, word) pairs). The harness checks
// the status and the standard output against the reference interpreter;
// LeakSanitizer catches any item or queue left unreleased.
#include "drivers/programs.h"
#include "fuzz/driver_harness.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr HarnessProgram kProgram = {"pair_driver", pair_driver_run, SCRIPT_PAIR, true};
    harness_run(&kProgram, data, size);
    return 0;
}
