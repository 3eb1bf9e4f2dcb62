// The host's own library: the greatest of some values, found through an
// ordered_queue.
#ifndef HOST_RANKS_H
#define HOST_RANKS_H

#include <cstddef>

__attribute__((visibility("default"))) int host_greatest(const int* values, std::size_t count);

#endif
