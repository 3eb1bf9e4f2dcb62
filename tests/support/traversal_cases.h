// The traversal cases that both queues' cursors run: values pushed, then at
// most one erase, then one pass from the head.
#ifndef TESTS_SUPPORT_TRAVERSAL_CASES_H
#define TESTS_SUPPORT_TRAVERSAL_CASES_H

#include <cstdint>
#include <vector>

struct TraversalCase {
    const char* name;
    std::vector<std::int32_t> pushed;
    std::int32_t erased;  // -1: no erase
    std::vector<std::int32_t> visited;
};

// Each erase unlinks a node at one end or inside: the cursor must follow
// the relinked list and stop at the new tail.
inline const TraversalCase traversal_cases[] = {
    {"empty", {}, -1, {}},
    {"single_item", {4}, -1, {4}},
    {"erase_of_head", {4, 6, 8}, 4, {6, 8}},
    {"erase_of_middle", {4, 6, 8}, 6, {4, 8}},
    {"erase_of_tail", {4, 6, 8}, 8, {4, 6}},
    {"erase_of_only_item", {4}, 4, {}},
};

#endif
