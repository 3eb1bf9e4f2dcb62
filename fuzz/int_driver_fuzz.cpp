// The fuzz input is a whole script for int_driver. The harness checks the
// status and the standard output against the reference interpreter; the
// process-wide queue must be empty again after every run, whatever ended it.
#include "drivers/programs.h"
#include "fuzz/driver_harness.h"
#include "fuzz/fuzz_check.h"
#include "int_queue/int_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr HarnessProgram kProgram = {"int_driver", int_driver_run, SCRIPT_INT, true};
    const int status = harness_run(&kProgram, data, size);
    fuzz_expect(int_queue_size() == 0 && int_queue_item_at(0) == -1,
                "int_driver left values queued (size %d, status %d)", int_queue_size(), status);
    return 0;
}
