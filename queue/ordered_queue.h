// ordered_queue: a singly linked queue of untyped item pointers, with a
// skip index over the items that came by insert.
//
// The queue never looks inside an item. It orders items through a CompareFn
// and disposes of the items it discards through a ReleaseFn, both installed
// by the owner. Appending goes through the kept tail pointer and the size is
// a kept count, so push, pop and size cost O(1). An insert costs O(log n)
// comparisons expected, plus the pushed items between its two inserted
// neighbours, for any mix of pushes and inserts: the node of an item
// inserted into a queue of 16 or more carries the upper links of a skip
// list, a quarter of them a link, a sixteenth two, and so on, while no
// pushed item is queued; while one may be (from a push, or a comparison
// installed again, until the queue is empty) every one a link, 5/32 two
// and a quarter fewer each level above, so the insert descends to its
// inserted neighbour and walks only the pushed items after it
// (tests/unit/index_use_test.cpp measures it). The heights
// come from the record's level_state, seeded from a secret of the process
// unless the caller set it, so that no data can be chosen against them.
// Ties cost O(log n) too, and an item that ranks strictly behind the tail
// one comparison while the tail is one that an insert appended and that has
// stayed the tail since; long runs of pushed items, and the items queued
// before a comparison was installed again, are walked one by one, O(n) at
// worst. A pushed item costs a node of two pointers, 32 bytes in glibc's
// chunks, an inserted one 33.1 bytes on average, 34.7 among pushed items
// (bench/peer_bench, bytes_per_item of the random and after-push
// workloads); the record holds the ends of every level, about 300 bytes.
// A record may
// be moved by copying its bytes when the old place is never used again,
// never used in two places. Erase, item_at and clear walk the list, O(n).
// Visiting every item goes through the cursor (queue_first, queue_next),
// O(1) a step, never through item_at, which would cost O(n^2) for the
// whole queue.
//
// Ownership moves with the item: an item that push or insert accepts belongs
// to the queue until pop hands it back or erase/clear releases it. A refused
// item stays with the caller. Every operation accepts a null queue pointer
// and then changes nothing and reports failure or emptiness, so a program can
// carry on after queue_create failed. Nothing here prints or exits, and
// nothing sets errno itself: when an allocation fails, errno is left as the
// allocator set it.
//
// Callbacks (CompareFn, CompareDataFn, ReleaseFn) run inside the operation
// that calls them and must return to it: they must not throw, longjmp out
// of it, or operate on the queue that called them. The queue is then in
// the middle of a change.
//
// Threads: no operation takes a lock. Each queue is to be used from one
// thread at a time; distinct queues are independent and may be used from
// different threads at once.
//
// The header is C11 and C++17 alike: every operation has C linkage, so the
// library serves C callers and foreign-function interfaces as well as C++.
// Only what is marked ORDERED_QUEUE_API is exported from the shared library;
// define ORDERED_QUEUE_API before including this header to mark them
// otherwise (the build's QUEUE_STATIC_HIDDEN option builds the static
// archive with it empty, so that a shared object that embeds the archive
// does not export the queue).
// The operations, each described where it is declared below:
//
//   Queue*           queue_create           (void);
//   void             queue_destroy          (Queue* queue);
//   void             queue_clear            (Queue* queue);
//   bool             queue_push             (Queue* queue, void* item);
//   void*            queue_pop              (Queue* queue);
//   bool             queue_insert           (Queue* queue, void* item);
//   bool             queue_erase            (Queue* queue, const void* probe);
//   void*            queue_item_at          (const Queue* queue, int32_t position);
//   const QueueNode* queue_first            (const Queue* queue);
//   const QueueNode* queue_next             (const QueueNode* node);
//   void*            queue_node_item        (const QueueNode* node);
//   int32_t          queue_size             (const Queue* queue);
//   void             queue_set_compare      (Queue* queue, CompareFn compare);
//   void             queue_set_compare_data (Queue* queue, CompareDataFn compare, void* data);
//   void             queue_set_release      (Queue* queue, ReleaseFn release);
//   const char*      queue_version          (void);
//   int32_t          queue_version_number   (void);
#ifndef ORDERED_QUEUE_H
#define ORDERED_QUEUE_H

// <stdint.h> gives int32_t in both languages; <cstdint> keeps std::int32_t
// at hand for the C++ callers that take it from here.
#include <stdint.h>  // NOLINT(modernize-deprecated-headers): the header is C as well
#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#endif

// ORDERED_QUEUE_VERSION_MAJOR, _MINOR, _PATCH, _STRING ("3.2.0") and
// _NUMBER (30200), the version of this header; queue_version() and
// queue_version_number() give the library's.
#include "queue/ordered_queue_version.h"

#ifndef ORDERED_QUEUE_API
#if defined(__GNUC__) || defined(__clang__)
#define ORDERED_QUEUE_API __attribute__((visibility("default")))
#else
#define ORDERED_QUEUE_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// C spells the records and callbacks as typedefs and empty parameter lists
// as (void); C++ accepts both.
// NOLINTBEGIN(modernize-use-using, modernize-redundant-void-arg)

// Positive: first ranks ahead of second (nearer the head); zero: equal;
// negative: first ranks behind. The queue passes a queued item first and
// the caller's new item or probe second.
typedef int32_t (*CompareFn)(const void* first, const void* second);

// Like CompareFn, with the caller's pointer given at installation.
typedef int32_t (*CompareDataFn)(const void* first, const void* second, void* data);

// Releases an item and everything it owns.
typedef void (*ReleaseFn)(void* item);

typedef struct QueueNode QueueNode;
typedef struct Queue Queue;

struct QueueNode {
    void* item;       // exactly as handed in; never null
    QueueNode* next;  // null in the last node
};

// The upper levels of the skip index, above the list itself.
#define ORDERED_QUEUE_UPPER_LEVELS 15

// The fields up to count keep their order in every release, and no field
// moves: a later one takes what was padding or goes at the end. A zeroed
// record is a valid empty queue with no callbacks. Read the fields if you
// must; change them only through the operations below. level_state alone
// may be set to any value: it only chooses the heights that the next
// inserts draw. 0, a zeroed record's, takes a secret of the process mixed
// with the record's address at the first draw (on Linux the kernel's
// random bytes of every new process, read without a system call; else
// getrandom; else the program's address); any other value is used as
// given, the same in every run.
struct Queue {
    QueueNode* head;  // taken next by queue_pop; null when empty
    QueueNode* tail;  // last node; null when empty
    ReleaseFn release;
    CompareFn compare;  // null when none, or when compare_data is installed
    int32_t count;
    CompareDataFn compare_data;  // null when none, or when compare is installed
    void* data;                  // handed to compare_data as its data
    bool tail_inserted;          // an insert appended the tail, under this comparison, and it
                                 // has stayed the tail since
    bool holds_pushed;           // an item that counts as pushed may be queued, so inserts
                                 // draw heights from 2; it takes what was padding, and any
                                 // value is sound
    int32_t levels;              // upper levels in use, 0 to ORDERED_QUEUE_UPPER_LEVELS
    uint64_t level_state;        // draws the height of each inserted node
    // First and last node of each upper level in use; a node's links on
    // the levels it is on follow its QueueNode fields.
    QueueNode* level_heads[ORDERED_QUEUE_UPPER_LEVELS];
    QueueNode* level_tails[ORDERED_QUEUE_UPPER_LEVELS];
};

// A new empty queue with no callbacks; null when the record cannot be
// allocated. End its life with queue_destroy (or queue_clear, then free).
ORDERED_QUEUE_API Queue* queue_create(void);

// queue_clear, then the record is freed; the pointer is dead afterwards.
// A null queue is ignored.
ORDERED_QUEUE_API void queue_destroy(Queue* queue);

// Releases every item (ReleaseFn, else free) and node, head to tail.
// Keeps both callbacks and the record, so the queue is usable at once.
ORDERED_QUEUE_API void queue_clear(Queue* queue);

// Appends at the tail whatever the item's rank; never calls the CompareFn.
// 1: the queue owns the item. 0 (null queue or item, no memory, or count
// already INT32_MAX): unchanged, the caller keeps the item.
ORDERED_QUEUE_API bool queue_push(Queue* queue, void* item);

// Removes the head and hands its item to the caller, unreleased.
// Null when the queue is null or empty.
ORDERED_QUEUE_API void* queue_pop(Queue* queue);

// Links the item in front of the first item, from the head, that does not
// rank ahead of it, so equal items pop newest first. An empty queue takes
// it without a comparison; a non-empty one without a comparison refuses.
// 1: the queue owns the item. 0 (null queue or item, no comparison, no
// memory, or count already INT32_MAX): unchanged, the caller keeps the item.
// Calls: only (queued item, new item), none into an empty queue, no queued
// item twice, and one alone when the item belongs behind a tail that an
// insert appended and that has stayed the tail since; which items are
// asked is not promised beyond that. O(log n) expected, plus the pushed
// items between its inserted neighbours. An
// inconsistent comparison can place the item elsewhere than that walk
// would; the queue stays sound.
ORDERED_QUEUE_API bool queue_insert(Queue* queue, void* item);

// Removes and releases every item that compares equal to the probe, each
// compared once and released in head-to-tail order. The probe is only
// compared, never kept, and may be a queued item: every item is compared
// before the first is released. 1 when anything was removed; 0 otherwise,
// and always for a null queue or when no comparison is installed.
ORDERED_QUEUE_API bool queue_erase(Queue* queue, const void* probe);

// Lends the item at position (0 is the head); it stays queued. Null for a
// null queue or a position outside 0 to size - 1.
ORDERED_QUEUE_API void* queue_item_at(const Queue* queue, int32_t position);

// Traversal in one pass, head to tail:
//     for (const QueueNode* node = queue_first(queue); node != NULL;
//          node = queue_next(node)) { use(queue_node_item(node)); }
// Items are lent, as by queue_item_at. Each step costs O(1); a cursor stays
// valid until the queue is changed, so nothing may push, insert, pop, erase
// or clear while a traversal is under way.

// The head node; null for a null or empty queue.
ORDERED_QUEUE_API const QueueNode* queue_first(const Queue* queue);

// The node after `node`; null after the tail or for a null node.
ORDERED_QUEUE_API const QueueNode* queue_next(const QueueNode* node);

// The item of `node`, lent; null for a null node.
ORDERED_QUEUE_API void* queue_node_item(const QueueNode* node);

// The item count; 0 for a null queue.
ORDERED_QUEUE_API int32_t queue_size(const Queue* queue);

// Install or replace a callback; null uninstalls. A null queue is ignored.
// One comparison is installed at a time: queue_set_compare and
// queue_set_compare_data each replace whichever of the two was installed.
// Installing one, even the same again, makes every queued item count as
// pushed (the index is dropped in O(1)); whoever changes what a
// CompareDataFn's data ranks by installs it again.
ORDERED_QUEUE_API void queue_set_compare(Queue* queue, CompareFn compare);
// Ranks as a CompareFn does, with `data` passed to every call; the queue
// never reads or frees data. A null compare uninstalls and drops data.
ORDERED_QUEUE_API void queue_set_compare_data(Queue* queue, CompareDataFn compare, void* data);
ORDERED_QUEUE_API void queue_set_release(Queue* queue, ReleaseFn release);

// The version the library was built as, "3.2.0" for example: compare it
// with ORDERED_QUEUE_VERSION_STRING to see that header and library match.
ORDERED_QUEUE_API const char* queue_version(void);

// The same version as one number, major * 10000 + minor * 100 + patch
// (30200 for 3.2.0), which orders releases by `<`:
// ORDERED_QUEUE_VERSION_NUMBER for the header.
ORDERED_QUEUE_API int32_t queue_version_number(void);

// NOLINTEND(modernize-use-using, modernize-redundant-void-arg)

#ifdef __cplusplus
}
#endif

#endif
