// The integer queue's source with the test seam of int_queue_hook.h added
// to the same translation unit, where the queue's private state is in
// reach. The library's own source knows nothing of it.
#include "int_queue/int_queue.cpp"  // NOLINT(bugprone-suspicious-include): the seam needs its state
#include "tests/support/int_queue_hook.h"

void int_queue_test_set_count(std::int32_t count) {
    queue_state.count = count;
}
