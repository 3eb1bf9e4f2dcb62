// Seams into the process-wide integer queue for the unit tests only:
// int_queue_hooked.cpp compiles int_queue.cpp a second time with these
// functions added, and the shipped library carries none of them.
#ifndef TESTS_SUPPORT_INT_QUEUE_HOOK_H
#define TESTS_SUPPORT_INT_QUEUE_HOOK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "int_queue/int_queue.h"

// Overwrites the kept count and leaves the nodes alone, so that a test can
// reach INT32_MAX without allocating 2^31 nodes. The caller puts the true
// count back before anything walks or clears the queue.
void int_queue_test_set_count(std::int32_t count);

// Sets the state of the height generator, so that a test chooses the
// height that the next insert draws (skip_check_state_for_height).
void int_queue_test_set_level_state(std::uint64_t state);

// skip_check_index on the queue: `inserted` flags, head first, the values
// that came by insert. Empty when the index is sound, else what broke.
std::string int_queue_test_check_index(const std::vector<bool>& inserted);

// skip_check_inserted_node on the queue: `node` came by the last insert,
// at `height`, and the upper levels held `sizes` nodes before it.
std::string int_queue_test_check_inserted_node(const IntNode* node, int height,
                                               const std::vector<std::size_t>& sizes);

// The values that inserts have asked about, counted from program start.
std::int64_t int_queue_test_asked();

// The values on upper level `level`, first to last; none when the level is
// not in use.
std::vector<std::int32_t> int_queue_test_level_values(int level);

// skip_check_level_sizes and skip_check_snapshot on the queue.
std::vector<std::size_t> int_queue_test_level_sizes();
std::vector<std::uintptr_t> int_queue_test_snapshot();

#endif
