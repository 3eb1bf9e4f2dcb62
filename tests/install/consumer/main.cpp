// Uses both installed libraries through their installed headers and exits
// non-zero, naming the first wrong result, when one misbehaves.
#include <int_queue/int_queue.h>
#include <queue/ordered_queue.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef QUEUE_EXPECTED_VERSION
#error "QUEUE_EXPECTED_VERSION must hold the version of the installed project"
#endif

namespace {

// Runs on through ordered_queue_works, whose checks compare it with absolute totals (1, then 3),
// so they hold only if it starts at 0 and that function runs once.
int released_items = 0;

// A positive result ranks the first item ahead, which gives greatest first. Comparing instead of
// subtracting avoids signed overflow for values far apart, such as INT32_MIN and 1.
std::int32_t compare_cells(const void* first, const void* second) {
    const std::int32_t a = *static_cast<const std::int32_t*>(first);
    const std::int32_t b = *static_cast<const std::int32_t*>(second);
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

void release_cell(void* item) {
    released_items += 1;
    std::free(item);
}

// Uses malloc because both ways out, release_cell and the free of a popped cell, end in std::free.
std::int32_t* cell_create(std::int32_t value) {
    auto* cell = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
    if (cell != nullptr) {
        *cell = value;
    }
    return cell;
}

// -1 stands for "no item" and cannot be mistaken for a stored value here, since the cells hold 1,
// 3, 5 and 7.
std::int32_t cell_at(const Queue* queue, std::int32_t position) {
    const void* item = queue_item_at(queue, position);
    return item != nullptr ? *static_cast<const std::int32_t*>(item) : -1;
}

// Hands `ok` back unchanged so that calls can be chained. Callers put it to the left of `&& ok`,
// so a check still runs and reports after an earlier one failed.
bool check(bool ok, const char* what) {
    if (!ok) {
        static_cast<void>(std::fprintf(stderr, "queue_consumer: wrong result: %s\n", what));
    }
    return ok;
}

bool ordered_queue_works() {
    Queue* queue = queue_create();
    if (!check(queue != nullptr, "queue_create")) {
        return false;
    }
    queue_set_release(queue, release_cell);
    queue_set_compare(queue, compare_cells);
    bool ok = true;
    const std::int32_t inserted[] = {3, 7, 5};
    for (std::int32_t value : inserted) {
        ok = check(queue_insert(queue, cell_create(value)), "queue_insert accepts") && ok;
    }
    ok = check(queue_push(queue, cell_create(1)), "queue_push accepts") && ok;
    // Inserted greatest first, the pushed item behind them: 7 5 3 1.
    ok = check(cell_at(queue, 0) == 7 && cell_at(queue, 1) == 5 && cell_at(queue, 2) == 3 &&
                   cell_at(queue, 3) == 1 && queue_item_at(queue, 4) == nullptr,
               "order after insert and push") &&
         ok;
    // A stack variable will do, as the probe is matched by value through compare_cells and the
    // cell released is the queued one.
    const std::int32_t probe = 5;
    ok = check(queue_erase(queue, &probe) && released_items == 1, "queue_erase of 5") && ok;
    void* head = queue_pop(queue);
    // With 5 gone the queue is 7 3 1. The pop passes 7 to the caller, so the release count stays
    // at 1.
    ok = check(head != nullptr && *static_cast<std::int32_t*>(head) == 7 && released_items == 1,
               "queue_pop hands back 7 unreleased") &&
         ok;
    std::free(head);
    ok = check(queue_size(queue) == 2, "queue_size after erase and pop") && ok;
    queue_clear(queue);
    // 3 and 1 were left, so the count goes from 1 to 3.
    ok = check(queue_size(queue) == 0 && released_items == 3, "queue_clear releases the rest") &&
         ok;
    std::free(queue);
    ok = check(queue_size(nullptr) == 0 && queue_pop(nullptr) == nullptr, "null queue") && ok;
    return ok;
}

bool int_queue_works() {
    bool ok = check(int_queue_insert(5) && int_queue_insert(1) && int_queue_insert(9),
                    "int_queue_insert accepts");
    ok = check(!int_queue_push(-1), "int_queue_push refuses a negative value") && ok;
    // The operands must run in this order: the pop takes 9 from 9 5 1, which leaves 5 at the head
    // and two values.
    ok = check(int_queue_pop() == 9 && int_queue_item_at(0) == 5 && int_queue_size() == 2,
               "int_queue order") &&
         ok;
    int_queue_clear();
    ok = check(int_queue_pop() == -1, "int_queue_pop on the cleared queue") && ok;
    return ok;
}

// Prints the header's and the library's version of one library; both must
// be the installed project's.
bool version_matches(const char* library, const char* header, const char* built_as) {
    (void)std::printf("%s: header %s, library %s\n", library, header, built_as);
    // The header's string is fixed when this program is compiled, the other comes from the library
    // it runs with, so a stale copy of either shows up.
    const bool ok = std::strcmp(header, QUEUE_EXPECTED_VERSION) == 0 &&
                    std::strcmp(built_as, QUEUE_EXPECTED_VERSION) == 0;
    if (!ok) {
        (void)std::fprintf(stderr, "queue_consumer: %s is not version %s\n", library,
                           QUEUE_EXPECTED_VERSION);
    }
    return ok;
}

}  // namespace

int main() {
    // Each result is stored before they are combined, so one failure does not keep the later
    // checks from running and printing.
    const bool ordered_version_ok = version_matches("ordered_queue", ORDERED_QUEUE_VERSION_STRING,
                                                    queue_version());
    const bool int_version_ok = version_matches("int_queue", INT_QUEUE_VERSION_STRING,
                                                int_queue_version());
    const bool versions_ok = ordered_version_ok && int_version_ok;
    const bool ordered_ok = ordered_queue_works();
    const bool int_ok = int_queue_works();
    return versions_ok && ordered_ok && int_ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
