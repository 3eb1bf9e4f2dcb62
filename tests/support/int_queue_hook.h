// A seam into the process-wide integer queue for the unit tests only:
// int_queue_hooked.cpp compiles int_queue.cpp a second time with this
// function added, and the shipped library carries no such function.
#ifndef TESTS_SUPPORT_INT_QUEUE_HOOK_H
#define TESTS_SUPPORT_INT_QUEUE_HOOK_H

#include <cstdint>

// Overwrites the kept count and leaves the nodes alone, so that a test can
// reach INT32_MAX without allocating 2^31 nodes. The caller puts the true
// count back before anything walks or clears the queue.
void int_queue_test_set_count(std::int32_t count);

#endif
