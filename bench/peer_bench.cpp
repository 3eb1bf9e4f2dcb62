// The two queue libraries and the typed facade side by side with GLib's
// GQueue and GSequence and with std::multiset and std::priority_queue, all
// on the same integer keys, in one run. For every container, workload and
// size n: the nanoseconds per add (an ordered insert, or a push for the push
// workload), the nanoseconds per pop of the n items, and the heap bytes per
// item that the n adds took (chunk overhead included), as CSV on standard
// output.
//
//   peer_bench [--sizes LIST] [--runs N] [--max-linear N] [--seed S]
//              [--containers LIST] [--workloads LIST]
//
// Every run of every row is interleaved with the others (run 1 of every
// row, then run 2, ...), so that the machine's load falls on all of them
// alike, and the fastest run of each row is kept. Each run pops every item
// and checks the order that comes out against the keys sorted, so a row
// that does not keep the order fails the benchmark.
//
// A sorted insert that walks a list costs O(n), so a whole row of them
// O(n^2): the rows whose inserts walk (the table below says which) stop at
// --max-linear items, 10,000 unless told otherwise.
//
// All containers pop the greater key first and, among equal keys, the
// newest first (but the heap, which keeps no order among equals): each at
// its best way to do so. The sorted containers that place a new key behind
// its equals (std::multiset's plain insert, absl::btree_multiset,
// GSequence) hold the keys ascending and pop from the back; GQueue's sorted
// insert and the queues place it ahead of its equals and pop the head.
// Two kinds of work, each measured on every peer that can do it:
// - "pointer": the items are pointers to int cells, compared through a
//   function pointer (boxed_int_driver's CompareFn). ordered_queue, GQueue,
//   GSequence, std::multiset and absl::btree_multiset of such pointers;
//   every row of one workload and size holds the very same cells, and its
//   pops must give them back in the same order as the reference (the keys
//   sorted, equals newest first).
// - "int": the values themselves, compared inline: int_queue, std::multiset
//   (plain insert, and the hint form at lower_bound), absl::btree_multiset;
//   their popped values must follow the same reference.
// The facade ("owned") makes each item with new, so its figures include that
// allocation; std::priority_queue ("heap") keeps no order among equals and
// cannot be walked in order, so it is shown but is no peer of a queue.
// absl::btree_multiset is built in where QUEUE_BENCH_ABSL says so (Debian's
// libabsl-dev), GLib's containers where QUEUE_BENCH_GLIB does.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <queue>
#include <set>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if QUEUE_BENCH_GLIB
#include <glib.h>
#include <unistd.h>
#endif

#if QUEUE_BENCH_ABSL
#include <absl/container/btree_set.h>
#endif

#include "drivers/boxed_int_item.h"
#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"
#include "queue/ordered_queue.hpp"

namespace {

[[noreturn]] void peer_fail(const char* what) {
    (void)std::fprintf(stderr, "peer_bench: %s\n", what);
    std::exit(1);
}

// --- Keys -----------------------------------------------------------------

// splitmix64: the same keys on every platform for a given seed.
std::uint64_t peer_next_random(std::uint64_t* state) {
    *state += 0x9e3779b97f4a7c15U;
    std::uint64_t mixed = *state;
    mixed = (mixed ^ (mixed >> 30U)) * 0xbf58476d1ce4e5b9U;
    mixed = (mixed ^ (mixed >> 27U)) * 0x94d049bb133111ebU;
    return mixed ^ (mixed >> 31U);
}

// Keys are non-negative, as int_queue requires.
void peer_keys_random(std::int32_t* keys, std::int64_t count, std::uint64_t seed) {
    for (std::int64_t index = 0; index < count; ++index) {
        keys[index] = static_cast<std::int32_t>(peer_next_random(&seed) & 0x7fffffffU);
    }
}

// Each key ranks behind every one before it: every insert belongs at the tail.
void peer_keys_in_order(std::int32_t* keys, std::int64_t count, std::uint64_t) {
    for (std::int64_t index = 0; index < count; ++index) {
        keys[index] = static_cast<std::int32_t>(count - 1 - index);
    }
}

// Each key ranks ahead of every one before it: every insert belongs at the head.
void peer_keys_reverse(std::int32_t* keys, std::int64_t count, std::uint64_t) {
    for (std::int64_t index = 0; index < count; ++index) {
        keys[index] = static_cast<std::int32_t>(index);
    }
}

// Sixteen distinct keys in random order: every key has many equals.
constexpr std::uint64_t kTieKeys = 16;

void peer_keys_ties(std::int32_t* keys, std::int64_t count, std::uint64_t seed) {
    for (std::int64_t index = 0; index < count; ++index) {
        keys[index] = static_cast<std::int32_t>(peer_next_random(&seed) % kTieKeys);
    }
}

// Random keys behind a first one that ranks ahead of all: the first is
// pushed where the container can push, so that the others are inserted
// into a queue that holds a pushed item.
void peer_keys_after_push(std::int32_t* keys, std::int64_t count, std::uint64_t seed) {
    peer_keys_random(keys, count, seed);
    for (std::int64_t index = 0; index < count; ++index) {
        keys[index] = index == 0 ? INT32_MAX : keys[index] % INT32_MAX;
    }
}

// Workloads of the table below, by their place in it, as bits of a set.
enum PeerWorkloadBit : unsigned {
    kRandomBit = 1U << 0U,
    kInOrderBit = 1U << 1U,
    kTiesBit = 1U << 3U,
};

enum class PeerAdd {
    kInsert,     // every key by an ordered insert
    kPush,       // appended whatever the rank, then popped in the order pushed
    kPushFirst,  // the first pushed where the container can push, the others inserted
};

struct PeerWorkload {
    const char* name;
    void (*make_keys)(std::int32_t* keys, std::int64_t count, std::uint64_t seed);
    PeerAdd add;
};

constexpr PeerWorkload peer_workloads[] = {
    {"random", peer_keys_random, PeerAdd::kInsert},
    {"in-order", peer_keys_in_order, PeerAdd::kInsert},
    {"reverse", peer_keys_reverse, PeerAdd::kInsert},
    {"ties", peer_keys_ties, PeerAdd::kInsert},
    {"push", peer_keys_random, PeerAdd::kPush},
    {"after-push", peer_keys_after_push, PeerAdd::kPushFirst},
};
constexpr std::size_t kWorkloadCount = sizeof(peer_workloads) / sizeof(peer_workloads[0]);
static_assert(std::string_view(peer_workloads[0].name) == "random" &&
                  std::string_view(peer_workloads[1].name) == "in-order" &&
                  std::string_view(peer_workloads[3].name) == "ties",
              "the workload bits follow the table's order");

// --- The containers -------------------------------------------------------
// Each is a struct of static operations on an untyped handle; the templates
// below turn it into whole-phase loops, so that a phase costs one indirect
// call and each add or pop is the container's own call. A "pointer" one
// takes and gives back cells (pop_cell); an "int" one takes a cell's value
// and gives back values (pop). The pointer-holding ones compare with
// boxed_int_driver's CompareFn, compare_int_items: the greater value ranks
// ahead.

enum class PeerWork { kPointer, kInt, kOwned, kHeap };

const char* peer_work_name(PeerWork work) {
    switch (work) {
        case PeerWork::kPointer:
            return "pointer";
        case PeerWork::kInt:
            return "int";
        case PeerWork::kOwned:
            return "owned";
        case PeerWork::kHeap:
            return "heap";
    }
    return "?";
}

// The keys' array owns the cells.
void peer_release_nothing(void*) {}

struct OrderedQueueOps {
    static constexpr PeerWork work = PeerWork::kPointer;
    static constexpr bool can_push = true;
    static void* create() {
        Queue* queue = queue_create();
        if (queue == nullptr) {
            peer_fail("queue_create: no memory");
        }
        queue_set_compare(queue, compare_int_items);
        queue_set_release(queue, peer_release_nothing);
        return queue;
    }
    static void destroy(void* handle) {
        queue_destroy(static_cast<Queue*>(handle));
    }
    static void insert(void* handle, std::int32_t* cell) {
        if (!queue_insert(static_cast<Queue*>(handle), cell)) {
            peer_fail("queue_insert refused an item");
        }
    }
    static void push(void* handle, std::int32_t* cell) {
        if (!queue_push(static_cast<Queue*>(handle), cell)) {
            peer_fail("queue_push refused an item");
        }
    }
    static const std::int32_t* pop_cell(void* handle) {
        return static_cast<const std::int32_t*>(queue_pop(static_cast<Queue*>(handle)));
    }
};

using FacadeQueue = ordered_queue::queue<std::int32_t>;

struct FacadeOps {
    static constexpr PeerWork work = PeerWork::kOwned;
    static constexpr bool can_push = true;
    static void* create() {
        auto* queue = new FacadeQueue();
        if (!queue->valid()) {
            peer_fail("ordered_queue::queue: no memory");
        }
        return queue;
    }
    static void destroy(void* handle) {
        delete static_cast<FacadeQueue*>(handle);
    }
    static void insert(void* handle, const std::int32_t* cell) {
        if (!static_cast<FacadeQueue*>(handle)->emplace_insert(*cell)) {
            peer_fail("ordered_queue::queue::emplace_insert refused an item");
        }
    }
    static void push(void* handle, const std::int32_t* cell) {
        if (!static_cast<FacadeQueue*>(handle)->emplace_push(*cell)) {
            peer_fail("ordered_queue::queue::emplace_push refused an item");
        }
    }
    static std::int32_t pop(void* handle) {
        return *static_cast<FacadeQueue*>(handle)->pop();
    }
};

// The one process-wide queue: the handle only stands for it.
int peer_int_queue_token = 0;

struct IntQueueOps {
    static constexpr PeerWork work = PeerWork::kInt;
    static constexpr bool can_push = true;
    static void* create() {
        int_queue_clear();
        return &peer_int_queue_token;
    }
    static void destroy(void*) {
        int_queue_clear();
    }
    static void insert(void*, const std::int32_t* cell) {
        if (!int_queue_insert(*cell)) {
            peer_fail("int_queue_insert refused a value");
        }
    }
    static void push(void*, const std::int32_t* cell) {
        if (!int_queue_push(*cell)) {
            peer_fail("int_queue_push refused a value");
        }
    }
    static std::int32_t pop(void*) {
        return int_queue_pop();
    }
};

// A sorted set that places a new key behind its equals, held ascending and
// popped from the back: the greatest key, the newest among equals. Set is
// std::multiset or absl::btree_multiset, of values or of cells.
template <typename Set, PeerWork Work>
struct AscendingSetOps {
    static constexpr PeerWork work = Work;
    static constexpr bool can_push = false;
    static void* create() {
        return new Set();
    }
    static void destroy(void* handle) {
        delete static_cast<Set*>(handle);
    }
    static void insert(void* handle, std::int32_t* cell) {
        if constexpr (Work == PeerWork::kPointer) {
            static_cast<Set*>(handle)->insert(cell);
        } else {
            static_cast<Set*>(handle)->insert(*cell);
        }
    }
    static typename Set::value_type take_last(void* handle) {
        auto* set = static_cast<Set*>(handle);
        const auto last = std::prev(set->end());
        const typename Set::value_type value = *last;
        set->erase(last);
        return value;
    }
    static std::int32_t pop(void* handle) {
        return take_last(handle);
    }
    static const std::int32_t* pop_cell(void* handle) {
        return take_last(handle);
    }
};

// Two cells in ascending order, by the CompareFn called through a pointer
// held in the set, so that no call is inlined: a sorted container of the
// queue's items with the queue's comparison. One indirect call a
// comparison, as the queue makes; the set copies the comparator, so the
// pointer is its data.
struct PeerCompareThrough {
    CompareFn compare = compare_int_items;  // NOLINT(misc-non-private-member-variables-in-classes)
    bool operator()(const std::int32_t* first, const std::int32_t* second) const {
        return compare(first, second) < 0;
    }
};

using PeerIntMultiset = std::multiset<std::int32_t>;
using PeerCellMultiset = std::multiset<std::int32_t*, PeerCompareThrough>;

// The hint form: descending, each key placed at lower_bound, ahead of its
// equals, and the head popped.
using PeerHintMultiset = std::multiset<std::int32_t, std::greater<>>;

struct HintMultisetOps {
    static constexpr PeerWork work = PeerWork::kInt;
    static constexpr bool can_push = false;
    static void* create() {
        return new PeerHintMultiset();
    }
    static void destroy(void* handle) {
        delete static_cast<PeerHintMultiset*>(handle);
    }
    static void insert(void* handle, const std::int32_t* cell) {
        auto* set = static_cast<PeerHintMultiset*>(handle);
        set->emplace_hint(set->lower_bound(*cell), *cell);
    }
    static std::int32_t pop(void* handle) {
        auto* set = static_cast<PeerHintMultiset*>(handle);
        const auto first = set->begin();
        const std::int32_t value = *first;
        set->erase(first);
        return value;
    }
};

// A max-heap: the greatest key first, equal keys in no kept order.
using PeerHeap = std::priority_queue<std::int32_t>;

struct HeapOps {
    static constexpr PeerWork work = PeerWork::kHeap;
    static constexpr bool can_push = false;
    static void* create() {
        return new PeerHeap();
    }
    static void destroy(void* handle) {
        delete static_cast<PeerHeap*>(handle);
    }
    static void insert(void* handle, const std::int32_t* cell) {
        static_cast<PeerHeap*>(handle)->push(*cell);
    }
    static std::int32_t pop(void* handle) {
        auto* heap = static_cast<PeerHeap*>(handle);
        const std::int32_t value = heap->top();
        heap->pop();
        return value;
    }
};

#if QUEUE_BENCH_GLIB
// GLib's sign is the other way round: negative when a comes before b. GQueue
// keeps the greater key at the head; GSequence keeps the keys ascending.
gint peer_glib_greater_first(gconstpointer a, gconstpointer b, gpointer) {
    return -compare_int_items(a, b);
}

gint peer_glib_ascending(gconstpointer a, gconstpointer b, gpointer) {
    return compare_int_items(a, b);
}

struct GQueueOps {
    static constexpr PeerWork work = PeerWork::kPointer;
    static constexpr bool can_push = true;
    static void* create() {
        return g_queue_new();
    }
    static void destroy(void* handle) {
        g_queue_free(static_cast<GQueue*>(handle));
    }
    static void insert(void* handle, std::int32_t* cell) {
        g_queue_insert_sorted(static_cast<GQueue*>(handle), cell, peer_glib_greater_first, nullptr);
    }
    static void push(void* handle, std::int32_t* cell) {
        g_queue_push_tail(static_cast<GQueue*>(handle), cell);
    }
    static const std::int32_t* pop_cell(void* handle) {
        return static_cast<const std::int32_t*>(g_queue_pop_head(static_cast<GQueue*>(handle)));
    }
};

// A sorted insert places a new item behind its equals, so the sequence is
// popped from the back, and a push prepends.
struct GSequenceOps {
    static constexpr PeerWork work = PeerWork::kPointer;
    static constexpr bool can_push = true;
    static void* create() {
        return g_sequence_new(nullptr);
    }
    static void destroy(void* handle) {
        g_sequence_free(static_cast<GSequence*>(handle));
    }
    static void insert(void* handle, std::int32_t* cell) {
        g_sequence_insert_sorted(static_cast<GSequence*>(handle), cell, peer_glib_ascending,
                                 nullptr);
    }
    static void push(void* handle, std::int32_t* cell) {
        g_sequence_prepend(static_cast<GSequence*>(handle), cell);
    }
    static const std::int32_t* pop_cell(void* handle) {
        GSequenceIter* last = g_sequence_iter_prev(
            g_sequence_get_end_iter(static_cast<GSequence*>(handle)));
        const auto* cell = static_cast<const std::int32_t*>(g_sequence_get(last));
        g_sequence_remove(last);
        return cell;
    }
};
#endif

#if QUEUE_BENCH_ABSL
using PeerIntBtree = absl::btree_multiset<std::int32_t>;
using PeerCellBtree = absl::btree_multiset<std::int32_t*, PeerCompareThrough>;
#endif

template <typename Ops>
void peer_insert_all(void* handle, std::int32_t* cells, std::int64_t count) {
    for (std::int64_t index = 0; index < count; ++index) {
        Ops::insert(handle, &cells[index]);
    }
}

template <typename Ops>
void peer_push_all(void* handle, std::int32_t* cells, std::int64_t count) {
    for (std::int64_t index = 0; index < count; ++index) {
        Ops::push(handle, &cells[index]);
    }
}

// The n pops into out: the values, or for a pointer container the cells'
// places in the array, so that equal keys are told apart.
template <typename Ops>
void peer_pop_all(void* handle, const std::int32_t* cells, std::int32_t* out, std::int64_t count) {
    for (std::int64_t index = 0; index < count; ++index) {
        if constexpr (Ops::work == PeerWork::kPointer) {
            out[index] = static_cast<std::int32_t>(Ops::pop_cell(handle) - cells);
        } else {
            out[index] = Ops::pop(handle);
        }
    }
}

using PeerAddFn = void (*)(void* handle, std::int32_t* cells, std::int64_t count);
using PeerPopFn = void (*)(void* handle, const std::int32_t* cells, std::int32_t* out,
                           std::int64_t count);

struct PeerContainer {
    const char* name;
    const char* items;       // what the container holds per item
    const char* comparison;  // how it compares two items
    PeerWork work;
    // The workloads (bits, as kRandomBit) whose inserts walk the list from
    // the head, O(n) each.
    unsigned walks;
    void* (*create)();
    void (*destroy)(void* handle);
    PeerAddFn insert_all;
    PeerAddFn push_all;  // null: no append whatever the rank
    PeerPopFn pop_all;
};

template <typename Ops>
constexpr PeerContainer peer_container(const char* name, const char* items, const char* comparison,
                                       unsigned walks) noexcept {
    PeerAddFn push_all = nullptr;
    if constexpr (Ops::can_push) {
        push_all = peer_push_all<Ops>;
    }
    return {name,        items,        comparison,           Ops::work, walks,
            Ops::create, Ops::destroy, peer_insert_all<Ops>, push_all,  peer_pop_all<Ops>};
}

constexpr PeerContainer peer_containers[] = {
    peer_container<OrderedQueueOps>("ordered_queue", "pointer to int", "CompareFn pointer", 0U),
    peer_container<FacadeOps>("ordered_queue::queue", "int made by new",
                              "CompareFn pointer (trampoline)", 0U),
    peer_container<IntQueueOps>("int_queue", "int", "inline", 0U),
#if QUEUE_BENCH_GLIB
    peer_container<GQueueOps>("GQueue", "pointer to int", "GCompareDataFunc pointer",
                              kRandomBit | kInOrderBit | kTiesBit),
    peer_container<GSequenceOps>("GSequence", "pointer to int",
                                 "GCompareDataFunc pointer; ascending and popped from the back",
                                 0U),
#endif
    peer_container<AscendingSetOps<PeerCellMultiset, PeerWork::kPointer>>(
        "std::multiset<int*>", "pointer to int",
        "CompareFn pointer; ascending and popped from the back", 0U),
    peer_container<AscendingSetOps<PeerIntMultiset, PeerWork::kInt>>(
        "std::multiset<int>", "int", "inlined std::less; ascending and popped from the back", 0U),
    peer_container<HintMultisetOps>("std::multiset<int> hint", "int",
                                    "inlined std::greater; emplace_hint at lower_bound", 0U),
#if QUEUE_BENCH_ABSL
    peer_container<AscendingSetOps<PeerCellBtree, PeerWork::kPointer>>(
        "absl::btree_multiset<int*>", "pointer to int",
        "CompareFn pointer; ascending and popped from the back", 0U),
    peer_container<AscendingSetOps<PeerIntBtree, PeerWork::kInt>>(
        "absl::btree_multiset<int>", "int", "inlined std::less; ascending and popped from the back",
        0U),
#endif
    peer_container<HeapOps>("std::priority_queue", "int",
                            "inlined std::less; a heap: no order among equals", 0U),
};
constexpr std::size_t kContainerCount = sizeof(peer_containers) / sizeof(peer_containers[0]);

// --- Measurement -----------------------------------------------------------

// Heap bytes in use, chunk headers and padding included, from glibc's
// counters (the main heap and mmapped blocks); -1 elsewhere.
std::int64_t peer_heap_in_use() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// Gives freed chunks back to the top of the heap, so that each run starts
// from the same unfragmented heap whichever container ran before it.
void peer_heap_settle() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

double peer_seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PeerRun {
    double add_seconds;
    double pop_seconds;
    std::int64_t heap_bytes;  // taken by the n adds; negative when unknown
};

// One run: n adds, the heap counted, n pops into out.
PeerRun peer_run_once(const PeerContainer& container, PeerAdd add, std::int32_t* cells,
                      std::int32_t* out, std::int64_t count) {
    void* handle = container.create();
    const std::int64_t heap_before = peer_heap_in_use();
    const auto add_start = std::chrono::steady_clock::now();
    if (add == PeerAdd::kPush) {
        container.push_all(handle, cells, count);
    } else if (add == PeerAdd::kPushFirst && container.push_all != nullptr && count > 0) {
        container.push_all(handle, cells, 1);
        container.insert_all(handle, cells + 1, count - 1);
    } else {
        container.insert_all(handle, cells, count);
    }
    PeerRun run{};
    run.add_seconds = peer_seconds_since(add_start);
    const std::int64_t heap_after = peer_heap_in_use();
    run.heap_bytes = heap_before < 0 ? -1 : heap_after - heap_before;
    const auto pop_start = std::chrono::steady_clock::now();
    container.pop_all(handle, cells, out, count);
    run.pop_seconds = peer_seconds_since(pop_start);
    container.destroy(handle);
    peer_heap_settle();
    return run;
}

// --- Options ----------------------------------------------------------------

constexpr std::size_t kMaxSizes = 16;

struct PeerOptions {
    std::int64_t sizes[kMaxSizes];
    std::size_t size_count;
    int runs;
    std::int64_t max_linear;  // the most items of a row whose inserts walk; 0: no cap
    std::uint64_t seed;
    bool container_on[kContainerCount];
    bool workload_on[kWorkloadCount];
};

[[noreturn]] void peer_usage() {
    (void)std::fputs(
        "usage: peer_bench [--sizes N,N,...] [--runs N] [--max-linear N] [--seed S]\n"
        "                  [--containers NAME,...] [--workloads NAME,...]\n"
        "  --sizes       item counts n (1000,10000,100000,1000000)\n"
        "  --runs        runs of every row, interleaved, the fastest kept (5)\n"
        "  --max-linear  the most items of a row whose inserts walk a list, O(n)\n"
        "                each (10000); 0: no cap\n"
        "  --seed        seed of the random keys (1)\n"
        "  --containers  a subset of the containers, by name\n"
        "  --workloads   a subset of random,in-order,reverse,ties,push,after-push\n",
        stderr);
    std::exit(2);
}

std::int64_t peer_parse_count(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > INT32_MAX) {
        peer_usage();
    }
    return value;
}

// Splits a comma-separated list in place and hands each part to take.
template <typename Take>
void peer_each_part(char* list, Take take) {
    for (char* part = list; part != nullptr;) {
        char* comma = std::strchr(part, ',');
        if (comma != nullptr) {
            *comma = '\0';
        }
        take(part);
        part = comma == nullptr ? nullptr : comma + 1;
    }
}

// Turns on the entries of the table whose name is in the list; a name that
// matches none is a usage error.
template <typename Entry, std::size_t Count>
void peer_select(char* list, const Entry (&table)[Count], bool (&on)[Count]) {
    std::fill(std::begin(on), std::end(on), false);
    peer_each_part(list, [&](const char* name) {
        bool found = false;
        for (std::size_t index = 0; index < Count; ++index) {
            if (std::strcmp(table[index].name, name) == 0) {
                on[index] = true;
                found = true;
            }
        }
        if (!found) {
            (void)std::fprintf(stderr, "peer_bench: no container or workload %s in this build\n",
                               name);
            peer_usage();
        }
    });
}

PeerOptions peer_parse_options(int argc, char** argv) {
    PeerOptions options{};
    const std::int64_t default_sizes[] = {1000, 10000, 100000, 1000000};
    std::copy(std::begin(default_sizes), std::end(default_sizes), options.sizes);
    options.size_count = 4;
    options.runs = 5;
    options.max_linear = 10000;
    options.seed = 1;
    std::fill(std::begin(options.container_on), std::end(options.container_on), true);
    std::fill(std::begin(options.workload_on), std::end(options.workload_on), true);
    for (int index = 1; index < argc; ++index) {
        const char* option = argv[index];
        if (index + 1 == argc) {
            peer_usage();
        }
        char* value = argv[++index];
        if (std::strcmp(option, "--sizes") == 0) {
            options.size_count = 0;
            peer_each_part(value, [&](const char* part) {
                if (options.size_count == kMaxSizes) {
                    peer_usage();
                }
                options.sizes[options.size_count++] = peer_parse_count(part);
            });
        } else if (std::strcmp(option, "--runs") == 0) {
            options.runs = static_cast<int>(std::min<std::int64_t>(peer_parse_count(value), 1000));
        } else if (std::strcmp(option, "--max-linear") == 0) {
            options.max_linear = std::strcmp(value, "0") == 0 ? 0 : peer_parse_count(value);
        } else if (std::strcmp(option, "--seed") == 0) {
            options.seed = static_cast<std::uint64_t>(peer_parse_count(value));
        } else if (std::strcmp(option, "--containers") == 0) {
            peer_select(value, peer_containers, options.container_on);
        } else if (std::strcmp(option, "--workloads") == 0) {
            peer_select(value, peer_workloads, options.workload_on);
        } else {
            peer_usage();
        }
    }
    std::sort(options.sizes, options.sizes + options.size_count);
    return options;
}

// --- The rows ---------------------------------------------------------------

// One container on one workload at one size, over all its runs.
struct PeerRow {
    int runs;
    double best_add;  // seconds, the fastest run
    double best_pop;
    std::int64_t heap_bytes;  // of the first run
};

struct PeerTable {
    PeerRow rows[kContainerCount][kWorkloadCount][kMaxSizes];
};

bool peer_same_values(const std::int32_t* got, const std::int32_t* expected, std::int64_t count) {
    return std::equal(got, got + count, expected);
}

// Whether the row is left out: its inserts walk the list and n is over the
// cap.
bool peer_row_capped(const PeerOptions& options, const PeerContainer& container,
                     std::size_t workload, std::int64_t count) {
    const bool walks = (container.walks & (1U << workload)) != 0;
    return walks && options.max_linear > 0 && count > options.max_linear;
}

void peer_keep(PeerRow* row, const PeerRun& run) {
    if (row->runs == 0) {
        row->best_add = run.add_seconds;
        row->best_pop = run.pop_seconds;
        row->heap_bytes = run.heap_bytes;
    }
    row->best_add = std::min(row->best_add, run.add_seconds);
    row->best_pop = std::min(row->best_pop, run.pop_seconds);
    ++row->runs;
}

// Names the rows that the cap leaves out at the largest size, on stderr.
void peer_note_caps(const PeerOptions& options) {
    const std::int64_t largest = options.sizes[options.size_count - 1];
    for (std::size_t index = 0; index < kContainerCount; ++index) {
        for (std::size_t workload = 0; workload < kWorkloadCount; ++workload) {
            if (options.container_on[index] && options.workload_on[workload] &&
                peer_row_capped(options, peer_containers[index], workload, largest)) {
                (void)std::fprintf(stderr,
                                   "peer_bench: %s, %s: each insert walks the list, so only up "
                                   "to n = %lld (--max-linear)\n",
                                   peer_containers[index].name, peer_workloads[workload].name,
                                   static_cast<long long>(options.max_linear));
            }
        }
    }
}

// The keys of one workload at one size, and the order they must pop in:
// the values, and the cells' places in the array (equals newest first; a
// push workload in the order pushed).
struct PeerKeys {
    std::vector<std::int32_t> cells;
    std::vector<std::int32_t> expected_values;
    std::vector<std::int32_t> expected_places;
    std::vector<std::int32_t> out;
};

void peer_make_keys(PeerKeys* keys, const PeerWorkload& workload, std::int64_t count,
                    std::uint64_t seed) {
    const auto size = static_cast<std::size_t>(count);
    keys->cells.resize(size);
    keys->out.assign(size, -1);
    workload.make_keys(keys->cells.data(), count, seed);
    keys->expected_places.resize(size);
    std::iota(keys->expected_places.begin(), keys->expected_places.end(), 0);
    if (workload.add != PeerAdd::kPush) {
        const std::int32_t* cells = keys->cells.data();
        std::sort(keys->expected_places.begin(), keys->expected_places.end(),
                  [cells](std::int32_t first, std::int32_t second) {
                      return cells[first] != cells[second] ? cells[first] > cells[second]
                                                           : first > second;
                  });
    }
    keys->expected_values.resize(size);
    for (std::size_t index = 0; index < size; ++index) {
        keys->expected_values[index] =
            keys->cells[static_cast<std::size_t>(keys->expected_places[index])];
    }
}

// Every row of one workload at one size, once each, the containers
// in an order that turns with the run, so that none always follows the same.
void peer_run_workload(const PeerOptions& options, PeerTable* table, int run, std::size_t size,
                       std::size_t workload, PeerKeys* keys) {
    const PeerWorkload& shape = peer_workloads[workload];
    const std::int64_t count = options.sizes[size];
    for (std::size_t turn = 0; turn < kContainerCount; ++turn) {
        const std::size_t index = (turn + static_cast<std::size_t>(run)) % kContainerCount;
        const PeerContainer& container = peer_containers[index];
        if (!options.container_on[index] ||
            (shape.add == PeerAdd::kPush && container.push_all == nullptr) ||
            peer_row_capped(options, container, workload, count)) {
            continue;
        }
        const PeerRun result = peer_run_once(container, shape.add, keys->cells.data(),
                                             keys->out.data(), count);
        const std::vector<std::int32_t>& expected = container.work == PeerWork::kPointer
                                                        ? keys->expected_places
                                                        : keys->expected_values;
        if (!peer_same_values(keys->out.data(), expected.data(), count)) {
            (void)std::fprintf(stderr,
                               "peer_bench: %s, %s, n = %lld: the items popped out of order\n",
                               container.name, shape.name, static_cast<long long>(count));
            std::exit(1);
        }
        peer_keep(&table->rows[index][workload][size], result);
    }
}

void peer_print_csv(const PeerOptions& options, const PeerTable& table) {
    std::puts("container,workload,n,runs,add_ns,pop_ns,bytes_per_item,items,comparison,work");
    for (std::size_t index = 0; index < kContainerCount; ++index) {
        for (std::size_t workload = 0; workload < kWorkloadCount; ++workload) {
            for (std::size_t size = 0; size < options.size_count; ++size) {
                const PeerRow& row = table.rows[index][workload][size];
                if (row.runs == 0) {
                    continue;
                }
                const auto count = static_cast<double>(options.sizes[size]);
                std::printf("%s,%s,%lld,%d,%.2f,%.2f,", peer_containers[index].name,
                            peer_workloads[workload].name,
                            static_cast<long long>(options.sizes[size]), row.runs,
                            row.best_add * 1e9 / count, row.best_pop * 1e9 / count);
                if (row.heap_bytes >= 0) {
                    std::printf("%.2f", static_cast<double>(row.heap_bytes) / count);
                }
                std::printf(",%s,%s,%s\n", peer_containers[index].items,
                            peer_containers[index].comparison,
                            peer_work_name(peer_containers[index].work));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
#if QUEUE_BENCH_GLIB
    // GLib's slice allocator would hand out the nodes from blocks of its
    // own and hide their bytes. GLib reads G_SLICE when it is loaded, before
    // main, so the program starts itself again with it set.
    const char* slice = std::getenv("G_SLICE");
    if (slice == nullptr || std::strcmp(slice, "always-malloc") != 0) {
        setenv("G_SLICE", "always-malloc", 1);
        execv("/proc/self/exe", argv);
        std::perror("peer_bench: execv /proc/self/exe");
        return 1;
    }
#endif
    const PeerOptions options = peer_parse_options(argc, argv);
    peer_note_caps(options);
    auto table = std::make_unique<PeerTable>();
    PeerKeys keys;
    for (int run = 0; run < options.runs; ++run) {
        for (std::size_t size = 0; size < options.size_count; ++size) {
            (void)std::fprintf(stderr, "peer_bench: run %d of %d, n = %lld\n", run + 1,
                               options.runs, static_cast<long long>(options.sizes[size]));
            for (std::size_t workload = 0; workload < kWorkloadCount; ++workload) {
                if (!options.workload_on[workload]) {
                    continue;
                }
                peer_make_keys(&keys, peer_workloads[workload], options.sizes[size],
                               options.seed + workload);
                peer_run_workload(options, table.get(), run, size, workload, &keys);
            }
        }
    }
    peer_print_csv(options, *table);
    return 0;
}
