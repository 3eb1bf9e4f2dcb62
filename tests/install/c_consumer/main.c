/* Uses both installed libraries from C11 through their installed headers and
 * exits non-zero, naming the first wrong result, when one misbehaves. */
#include <int_queue/int_queue.h>
#include <queue/ordered_queue.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QUEUE_EXPECTED_VERSION
#error "QUEUE_EXPECTED_VERSION must hold the version of the installed project"
#endif

/* Running total that is never set back to zero, so the checks in ordered_queue_works expect 1,
   still 1, then 3, and hold for one run per process. */
static int released_items = 0;

/* Positive when the first cell is the greater, which puts 7 ahead of 5 and 3. Comparing instead of
   subtracting avoids signed overflow for values far apart. */
static int32_t compare_cells(const void* first, const void* second) {
    const int32_t a = *(const int32_t*)first;
    const int32_t b = *(const int32_t*)second;
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

static void release_cell(void* item) {
    released_items += 1;
    free(item);
}

static int32_t* cell_create(int32_t value) {
    int32_t* cell = malloc(sizeof *cell);
    if (cell != NULL) {
        *cell = value;
    }
    return cell;
}

/* Hands `ok` back so that callers can fold it into their own result while the message is already
   printed. */
static bool check(bool ok, const char* what) {
    if (!ok) {
        (void)fprintf(stderr, "queue_c_consumer: wrong result: %s\n", what);
    }
    return ok;
}

/* The cells head to tail in one pass, into `values`; returns their count. */
static int32_t cells_of(const Queue* queue, int32_t* values, int32_t capacity) {
    int32_t count = 0;
    /* The capacity test keeps writes inside `values` even if the list is longer than expected or
       never ends. */
    for (const QueueNode* node = queue_first(queue); node != NULL && count < capacity;
         node = queue_next(node)) {
        values[count++] = *(const int32_t*)queue_node_item(node);
    }
    return count;
}

static bool ordered_queue_works(void) {
    Queue* queue = queue_create();
    if (!check(queue != NULL, "queue_create")) {
        return false;
    }
    queue_set_release(queue, release_cell);
    queue_set_compare(queue, compare_cells);
    bool ok = true;
    const int32_t inserted[] = {3, 7, 5};
    for (size_t index = 0; index < sizeof inserted / sizeof inserted[0]; ++index) {
        int32_t* cell = cell_create(inserted[index]);
        /* A refused cell still belongs to the caller and is freed here; an accepted one is freed
           later by release_cell or by whoever pops it. */
        if (!queue_insert(queue, cell)) {
            free(cell);
            ok = check(false, "queue_insert accepts");
        }
    }
    int32_t* pushed = cell_create(1);
    if (!queue_push(queue, pushed)) {
        free(pushed);
        ok = check(false, "queue_push accepts");
    }
    /* Room for more than the four expected cells, so a surplus one shows up as a wrong count. */
    int32_t values[8];
    /* The count is tested first, so unset elements of `values` are not read. `ok` stands last so
       that the check runs even after an earlier failure. */
    ok = check(cells_of(queue, values, 8) == 4 && values[0] == 7 && values[1] == 5 &&
                   values[2] == 3 && values[3] == 1,
               "order after insert and push: 7 5 3 1") &&
         ok;
    /* The probe lives on the stack and serves only for comparison; the one release counted is that
       of the queue's own 5. */
    const int32_t probe = 5;
    ok = check(queue_erase(queue, &probe) && released_items == 1, "queue_erase of 5") && ok;
    int32_t* head = queue_pop(queue);
    ok = check(head != NULL && *head == 7 && released_items == 1,
               "queue_pop hands back 7 unreleased") &&
         ok;
    free(head);
    ok = check(queue_size(queue) == 2, "queue_size after erase and pop") && ok;
    /* Of four cells, 5 was erased and 7 popped, so 3 and 1 remain: 1 + 2 = 3 releases. */
    queue_destroy(queue);
    ok = check(released_items == 3, "queue_destroy releases the rest") && ok;
    queue_destroy(NULL);
    ok = check(queue_size(NULL) == 0 && queue_pop(NULL) == NULL, "null queue") && ok;
    return ok;
}

/* These calls name no queue and share one, so the expected values rely on it being empty at the
   start. */
static bool int_queue_works(void) {
    bool ok = check(int_queue_insert(5) && int_queue_insert(1) && int_queue_insert(9),
                    "int_queue_insert accepts");
    ok = check(!int_queue_push(-1), "int_queue_push refuses a negative value") && ok;
    int32_t sum = 0;
    for (const IntNode* node = int_queue_first(); node != NULL; node = int_queue_next(node)) {
        /* Builds 9, 95, 951, so one number captures both the values and their order. */
        sum = sum * 10 + int_queue_node_value(node);
    }
    ok = check(sum == 951, "int_queue traversal: 9 5 1") && ok;
    /* Evaluated left to right: the pop must take 9 before 5 is at index 0 and the size is 2. */
    ok = check(int_queue_pop() == 9 && int_queue_item_at(0) == 5 && int_queue_size() == 2,
               "int_queue order") &&
         ok;
    int_queue_clear();
    ok = check(int_queue_pop() == -1, "int_queue_pop on the cleared queue") && ok;
    return ok;
}

/* Prints the header's and the library's version of one library; both must
 * be the installed project's. */
static bool version_matches(const char* library, const char* header, const char* built_as) {
    (void)printf("%s: header %s, library %s\n", library, header, built_as);
    const bool ok = strcmp(header, QUEUE_EXPECTED_VERSION) == 0 &&
                    strcmp(built_as, QUEUE_EXPECTED_VERSION) == 0;
    if (!ok) {
        (void)fprintf(stderr, "queue_c_consumer: %s is not version %s\n", library,
                      QUEUE_EXPECTED_VERSION);
    }
    return ok;
}

int main(void) {
    const bool ordered_version_ok = version_matches("ordered_queue", ORDERED_QUEUE_VERSION_STRING,
                                                    queue_version());
    const bool int_version_ok = version_matches("int_queue", INT_QUEUE_VERSION_STRING,
                                                int_queue_version());
    /* Combined only after both calls, so a mismatch in one library does not hide the other's. */
    const bool versions_ok = ordered_version_ok && int_version_ok;
    const bool ordered_ok = ordered_queue_works();
    const bool int_ok = int_queue_works();
    return versions_ok && ordered_ok && int_ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
