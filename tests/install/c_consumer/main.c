/* Uses every operation of both installed libraries through their installed
 * headers, checks each result against the documented rule, ties and the
 * order of equal items included, and exits non-zero naming each wrong
 * result. Written in the common subset of C11 and C++17: the C consumer
 * builds it as C, the C++ consumer (consumer/main.cpp) as C++. */
#include <int_queue/int_queue.h>
#include <queue/ordered_queue.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QUEUE_EXPECTED_VERSION
#error "QUEUE_EXPECTED_VERSION must hold the version of the installed project"
#endif

/* An item: a key that ranks it and a tag that tells equal keys apart. */
typedef struct Cell {
    int32_t key;
    char tag;
} Cell;

static int compare_calls = 0;
static char released[16];
static int released_count = 0;

static int32_t compare_cells(const void* first, const void* second) {
    const int32_t a = ((const Cell*)first)->key;
    const int32_t b = ((const Cell*)second)->key;
    compare_calls += 1;
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

/* Records the release order by tag. */
static void release_cell(void* item) {
    if (released_count < (int)sizeof released - 1) {
        released[released_count++] = ((Cell*)item)->tag;
        released[released_count] = '\0';
    }
    free(item);
}

static Cell* cell_create(int32_t key, char tag) {
    Cell* cell = (Cell*)malloc(sizeof(Cell));
    if (cell != NULL) {
        cell->key = key;
        cell->tag = tag;
    }
    return cell;
}

static bool failed = false;

static void check(bool ok, const char* what) {
    if (!ok) {
        failed = true;
        (void)fprintf(stderr, "queue consumer: wrong result: %s\n", what);
    }
}

/* The tags head to tail, read once through the cursor and once through
 * item_at, which must agree. */
static bool tags_are(const Queue* queue, const char* expected) {
    char through_cursor[16] = "";
    char through_index[16] = "";
    int32_t count = 0;
    for (const QueueNode* node = queue_first(queue); node != NULL && count < 15;
         node = queue_next(node)) {
        through_cursor[count++] = ((const Cell*)queue_node_item(node))->tag;
    }
    for (int32_t position = 0; position < queue_size(queue) && position < 15; ++position) {
        through_index[position] = ((const Cell*)queue_item_at(queue, position))->tag;
    }
    return strcmp(through_cursor, expected) == 0 && strcmp(through_index, expected) == 0 &&
           queue_size(queue) == (int32_t)strlen(expected);
}

static void released_reset(void) {
    released_count = 0;
    released[0] = '\0';
}

/* Pushes or inserts a new cell; a refused one is freed here. */
static bool add(Queue* queue, bool (*operation)(Queue*, void*), int32_t key, char tag) {
    Cell* cell = cell_create(key, tag);
    if (cell == NULL) {
        return false;
    }
    if (!operation(queue, cell)) {
        free(cell);
        return false;
    }
    return true;
}

static void ordered_queue_works(void) {
    Queue* queue = queue_create();
    check(queue != NULL && queue_size(queue) == 0 && queue_first(queue) == NULL,
          "queue_create: an empty queue");
    if (queue == NULL) {
        return;
    }
    /* Without a CompareFn: an empty queue takes an item, a non-empty one
     * refuses and the caller keeps the item; erase removes nothing. */
    check(add(queue, queue_insert, 4, 'z'), "queue_insert into an empty queue without a CompareFn");
    check(!add(queue, queue_insert, 4, 'y'), "queue_insert without a CompareFn refuses");
    Cell probe = {4, '?'};
    check(!queue_erase(queue, &probe), "queue_erase without a CompareFn removes nothing");
    queue_set_release(queue, release_cell);
    queue_clear(queue);
    check(queue_size(queue) == 0 && strcmp(released, "z") == 0, "queue_clear releases the item");
    check(queue_pop(queue) == NULL, "queue_pop of an empty queue");

    /* Equal keys: an inserted one goes in front of its equals, so equal
     * items pop newest first; push appends whatever the rank and never
     * compares. */
    queue_set_compare(queue, compare_cells);
    const Cell inserts[] = {{5, 'a'}, {3, 'b'}, {5, 'c'}, {7, 'd'}, {3, 'e'}};
    for (size_t index = 0; index < sizeof inserts / sizeof inserts[0]; ++index) {
        check(add(queue, queue_insert, inserts[index].key, inserts[index].tag),
              "queue_insert accepts");
    }
    check(tags_are(queue, "dcaeb"), "insert order: 7d 5c 5a 3e 3b");
    compare_calls = 0;
    check(add(queue, queue_push, 9, 'f') && add(queue, queue_push, 5, 'g'), "queue_push accepts");
    check(compare_calls == 0, "queue_push never compares");
    check(tags_are(queue, "dcaebfg"), "push appends at the tail: 7d 5c 5a 3e 3b 9f 5g");
    check(!queue_push(queue, NULL) && !queue_insert(queue, NULL) && queue_size(queue) == 7,
          "a null item is refused");
    check(queue_item_at(queue, -1) == NULL && queue_item_at(queue, 7) == NULL,
          "queue_item_at outside 0 to size - 1");
    check(queue_next(NULL) == NULL && queue_node_item(NULL) == NULL, "a null node");

    /* erase: every equal item, each compared once, released head to tail;
     * the others keep their order; the probe is only compared. */
    released_reset();
    compare_calls = 0;
    probe.key = 5;
    check(queue_erase(queue, &probe), "queue_erase of 5 removes");
    check(compare_calls == 7, "queue_erase compares each item once");
    check(strcmp(released, "cag") == 0, "queue_erase releases 5c 5a 5g, head to tail");
    check(tags_are(queue, "debf"), "after erase: 7d 3e 3b 9f");
    /* 5g was the tail: a push goes behind the new tail. */
    check(add(queue, queue_push, 2, 'h') && tags_are(queue, "debfh"),
          "push after erasing the tail: 7d 3e 3b 9f 2h");
    probe.key = 6;
    check(!queue_erase(queue, &probe) && tags_are(queue, "debfh"), "queue_erase of an absent key");

    /* pop hands the head back unreleased. */
    released_reset();
    Cell* head = (Cell*)queue_pop(queue);
    check(head != NULL && head->tag == 'd' && released_count == 0, "queue_pop hands back 7d");
    free(head);
    check(tags_are(queue, "ebfh"), "after pop: 3e 3b 9f 2h");

    /* Uninstalled CompareFn: insert refuses again. */
    queue_set_compare(queue, NULL);
    check(!add(queue, queue_insert, 1, 'x') && queue_size(queue) == 4,
          "queue_set_compare(NULL) uninstalls");

    /* clear keeps the record and the callbacks: usable at once. */
    queue_clear(queue);
    check(queue_size(queue) == 0 && strcmp(released, "ebfh") == 0,
          "queue_clear releases head to tail");
    queue_set_compare(queue, compare_cells);
    check(add(queue, queue_insert, 2, 'i') && add(queue, queue_insert, 8, 'j') &&
              tags_are(queue, "ji"),
          "usable after queue_clear");
    /* Emptied by pop, the queue has no tail left: a push is the only item. */
    free(queue_pop(queue));
    free(queue_pop(queue));
    check(queue_size(queue) == 0 && add(queue, queue_push, 1, 'k') && tags_are(queue, "k"),
          "push into a queue emptied by pop");
    check(add(queue, queue_push, 2, 'l') && tags_are(queue, "kl"), "push behind it");
    released_reset();
    queue_destroy(queue);
    check(strcmp(released, "kl") == 0, "queue_destroy releases the rest");

    /* A null queue changes nothing and reports failure or emptiness. */
    Cell* spare = cell_create(1, 'm');
    check(!queue_push(NULL, spare) && !queue_insert(NULL, spare) && !queue_erase(NULL, spare),
          "a null queue refuses");
    free(spare);
    check(queue_size(NULL) == 0 && queue_pop(NULL) == NULL && queue_item_at(NULL, 0) == NULL &&
              queue_first(NULL) == NULL,
          "a null queue is empty");
    queue_set_compare(NULL, compare_cells);
    queue_set_release(NULL, release_cell);
    queue_clear(NULL);
    queue_destroy(NULL);
}

/* The values head to tail through the cursor, and item_at agrees. */
static bool values_are(const int32_t* expected, int32_t count) {
    int32_t index = 0;
    for (const IntNode* node = int_queue_first(); node != NULL; node = int_queue_next(node)) {
        if (index >= count || int_queue_node_value(node) != expected[index] ||
            int_queue_item_at(index) != expected[index]) {
            return false;
        }
        index += 1;
    }
    return index == count && int_queue_size() == count;
}

static void int_queue_works(void) {
    check(int_queue_size() == 0 && int_queue_first() == NULL && int_queue_pop() == -1,
          "int_queue empty at start");
    check(int_queue_insert(5), "int_queue_insert accepts");
    const IntNode* older = int_queue_first();
    /* An equal value goes in front of its equals: newest first. */
    check(int_queue_insert(5) && int_queue_first() != older &&
              int_queue_next(int_queue_first()) == older,
          "int_queue_insert: equal values newest first");
    check(int_queue_insert(1) && int_queue_insert(9) && int_queue_push(0) && int_queue_push(7),
          "int_queue_insert and int_queue_push accept");
    const int32_t after_adding[] = {9, 5, 5, 1, 0, 7};
    check(values_are(after_adding, 6), "int_queue order: 9 5 5 1, then the pushed 0 7");
    check(!int_queue_push(-1) && !int_queue_insert(-3) && int_queue_size() == 6,
          "negative values are refused");
    check(int_queue_item_at(-1) == -1 && int_queue_item_at(6) == -1,
          "int_queue_item_at outside 0 to size - 1");
    check(int_queue_next(NULL) == NULL && int_queue_node_value(NULL) == -1, "a null node");
    check(int_queue_erase(5), "int_queue_erase of 5 removes");
    const int32_t after_erase[] = {9, 1, 0, 7};
    check(values_are(after_erase, 4), "int_queue_erase removes every 5, the rest in order");
    check(!int_queue_erase(5) && !int_queue_erase(-1),
          "int_queue_erase of an absent or negative value");
    check(int_queue_push(4), "int_queue_push after an erase");
    const int32_t after_push[] = {9, 1, 0, 7, 4};
    check(values_are(after_push, 5), "int_queue_push after an erase goes behind the tail");
    check(int_queue_erase(4) && int_queue_push(6), "int_queue_erase of the tail, then a push");
    const int32_t after_tail_erase[] = {9, 1, 0, 7, 6};
    check(values_are(after_tail_erase, 5), "int_queue_push after erasing the tail");
    check(int_queue_pop() == 9 && int_queue_size() == 4, "int_queue_pop hands back the head");
    while (int_queue_pop() >= 0) {
    }
    check(int_queue_push(8) && int_queue_push(2), "int_queue_push into a queue emptied by pop");
    const int32_t after_emptying[] = {8, 2};
    check(values_are(after_emptying, 2), "int_queue_push after emptying by pop");
    int_queue_clear();
    check(int_queue_size() == 0 && int_queue_first() == NULL && int_queue_pop() == -1,
          "int_queue_clear empties");
    check(int_queue_push(3) && int_queue_pop() == 3, "usable after int_queue_clear");
}

/* Prints the header's and the library's version of one library; both must be
 * the installed project's. */
static void version_matches(const char* library, const char* header, const char* built_as) {
    (void)printf("%s: header %s, library %s\n", library, header, built_as);
    check(strcmp(header, QUEUE_EXPECTED_VERSION) == 0 &&
              strcmp(built_as, QUEUE_EXPECTED_VERSION) == 0,
          library);
}

int main(void) {
    version_matches("ordered_queue version", ORDERED_QUEUE_VERSION_STRING, queue_version());
    version_matches("int_queue version", INT_QUEUE_VERSION_STRING, int_queue_version());
    ordered_queue_works();
    int_queue_works();
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
