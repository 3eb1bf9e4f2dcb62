/*
 * Puts the same three values through int_queue and through host_greatest in one program, and
 * prints both results for comparison.
 */
#include <int_queue/int_queue.h>

#include <cstdio>

#include "host_ranks.h"

int main() {
    const int values[] = {3, 9, 5};
    for (const int value : values) {
        (void)int_queue_insert(value);
    }
    const int greatest = host_greatest(values, sizeof values / sizeof values[0]);
    std::printf("greatest %d, int_queue head %d\n", greatest, static_cast<int>(int_queue_pop()));
    int_queue_clear();
    return 0;
}
