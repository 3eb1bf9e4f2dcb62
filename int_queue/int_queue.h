// int_queue: the one process-wide queue of non-negative 32-bit values.
//
// The values themselves are stored, one IntNode each, in a singly linked list
// with a kept tail and count, so push, pop and size cost O(1). An insert
// costs O(log n) comparisons expected, plus the pushed values between its
// two inserted neighbours, for any mix of pushes and inserts: the node of a
// value inserted into a queue of 16 or more carries the upper links of a
// skip list, a quarter of them a link, a sixteenth two, and so on, while no
// pushed value is queued; while one may be (from a push until the queue is
// empty) every one a link, 5/32 two and a quarter fewer each level above,
// so the insert descends to its inserted neighbour and scans only the
// pushed values after it (tests/unit/index_use_test.cpp measures it). The
// heights come from a secret of the process unless int_queue_set_level_state
// set them, so that no values can be chosen against them. Ties cost O(log n)
// too, a value below the tail one comparison while the tail is one that an
// insert appended and that has stayed the tail since, and long runs of
// pushed values are scanned one by one, O(n) at worst. Erase and item_at
// walk from the head; a whole traversal through the cursor
// (int_queue_first, int_queue_next) costs one pass, where a loop over
// item_at would cost O(n^2). Negative numbers are reserved as "no value": none is ever stored,
// and the operations that hand out a value answer -1 when they have none. The
// single instance is empty at program start by static zero initialisation and
// needs no set-up; nothing here prints or exits, and nothing sets errno
// itself: when an allocation fails, errno is left as the allocator set it.
//
// One queue per process image: the instance lives in the library's own
// data. A program and the shared objects it loads share one queue when they
// reach one copy of the library (the shared library, or one static copy
// whose symbols the others' references bind to, as ELF interposition does
// for objects loaded globally). Two shared objects that each link the
// static archive and are loaded with dlopen(RTLD_LOCAL), or built with the
// archive's symbols hidden, each hold their own queue.
//
// Threads: the queue is process-wide and unguarded. Use it from one thread
// only (or serialise every call yourself), and not from a signal handler.
//
// Like ordered_queue.h, the header is C11 and C++17 alike, every operation
// has C linkage, and only what is marked INT_QUEUE_API is exported from the
// shared library; define INT_QUEUE_API before including this header to mark
// them otherwise (QUEUE_STATIC_HIDDEN builds the static archive with it
// empty).
// The operations, each described where it is declared below:
//
//   bool           int_queue_push            (int32_t value);
//   bool           int_queue_insert          (int32_t value);
//   int32_t        int_queue_pop             (void);
//   bool           int_queue_erase           (int32_t value);
//   int32_t        int_queue_item_at         (int32_t index);
//   const IntNode* int_queue_first           (void);
//   const IntNode* int_queue_next            (const IntNode* node);
//   int32_t        int_queue_node_value      (const IntNode* node);
//   int32_t        int_queue_size            (void);
//   void           int_queue_clear           (void);
//   void           int_queue_set_level_state (uint64_t state);
//   const char*    int_queue_version         (void);
//   int32_t        int_queue_version_number  (void);
#ifndef INT_QUEUE_H
#define INT_QUEUE_H

// <stdint.h> gives int32_t in both languages; <cstdint> keeps std::int32_t
// at hand for the C++ callers that take it from here.
#include <stdint.h>  // NOLINT(modernize-deprecated-headers): the header is C as well
#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#endif

// INT_QUEUE_VERSION_MAJOR, _MINOR, _PATCH, _STRING ("3.2.0") and _NUMBER
// (30200), the version of this header; int_queue_version() and
// int_queue_version_number() give the library's.
#include "int_queue/int_queue_version.h"

#ifndef INT_QUEUE_API
#if defined(__GNUC__) || defined(__clang__)
#define INT_QUEUE_API __attribute__((visibility("default")))
#else
#define INT_QUEUE_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// C spells the record as a typedef and empty parameter lists as (void);
// C++ accepts both.
// NOLINTBEGIN(modernize-use-using, modernize-redundant-void-arg)

// A node of the list, opaque to callers: they reach it only through the
// traversal below.
typedef struct IntNode IntNode;

// Appends at the tail. 0 for a negative value, no memory, or a count
// already at INT32_MAX; then unchanged.
INT_QUEUE_API bool int_queue_push(int32_t value);

// Links the value in front of the first stored value that is less than or
// equal to it, so equal values pop newest first. 0 for a negative value, no
// memory, or a count already at INT32_MAX; then unchanged. O(log n)
// expected, plus the pushed values between its inserted neighbours; O(1)
// when it is less than a tail that an insert appended and that has stayed
// the tail since.
INT_QUEUE_API bool int_queue_insert(int32_t value);

// Removes the head and returns its value; -1 when the queue is empty.
INT_QUEUE_API int32_t int_queue_pop(void);

// Removes every node holding exactly this value. 1 when anything was
// removed, else 0 (always 0 for a negative value).
INT_QUEUE_API bool int_queue_erase(int32_t value);

// The value at index (0 is the head), queue unchanged; -1 outside
// 0 to size - 1.
INT_QUEUE_API int32_t int_queue_item_at(int32_t index);

// Traversal in one pass, head to tail:
//     for (const IntNode* node = int_queue_first(); node != NULL;
//          node = int_queue_next(node)) { use(int_queue_node_value(node)); }
// Each step costs O(1); a cursor stays valid until the queue is changed, so
// nothing may push, insert, pop, erase or clear while a traversal is under way.

// The head node; null when the queue is empty.
INT_QUEUE_API const IntNode* int_queue_first(void);

// The node after `node`; null after the tail or for a null node.
INT_QUEUE_API const IntNode* int_queue_next(const IntNode* node);

// The value of `node`; -1 for a null node.
INT_QUEUE_API int32_t int_queue_node_value(const IntNode* node);

// The node count, without a walk.
INT_QUEUE_API int32_t int_queue_size(void);

// Releases every node; the queue is empty and stays usable. The height
// generator goes on from its state.
INT_QUEUE_API void int_queue_clear(void);

// Sets the state that draws the heights of the next inserts. 0, the state
// at program start, takes a secret of the process at the next draw, so that
// no value can be chosen against the heights; any other state is used as
// given, and the same state with the same operations gives the same
// heights in every run. Changes nothing else: the heights decide the cost
// of an insert, never where a value goes.
INT_QUEUE_API void int_queue_set_level_state(uint64_t state);

// The version the library was built as, "3.2.0" for example: compare it
// with INT_QUEUE_VERSION_STRING to see that header and library match.
INT_QUEUE_API const char* int_queue_version(void);

// The same version as one number, major * 10000 + minor * 100 + patch
// (30200 for 3.2.0), which orders releases by `<`: INT_QUEUE_VERSION_NUMBER
// for the header.
INT_QUEUE_API int32_t int_queue_version_number(void);

// NOLINTEND(modernize-use-using, modernize-redundant-void-arg)

#ifdef __cplusplus
}
#endif

#endif
