// Micro-benchmarks of the two queues. Each figure is items per second: for
// push, pop and clear the items handled, for insert, erase, item_at and the
// traversal the nodes that the walk passes, so a flat rate across n means
// the cost per node does not grow with the queue.
//
// The generic queue holds cells of one preallocated array and releases
// nothing, so what is timed is the queue's own work (its node allocations
// and links) and the comparison callback, not the allocation of items.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "drivers/boxed_int_item.h"
#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"
#include "queue/ordered_queue.hpp"

namespace {

// The cells belong to the benchmark, not to the queue.
void release_nothing(void*) {}

// What the cells of a benchmark hold.
enum FixtureCells {
    CELLS_COUNTING,    // 0 to n - 1
    CELLS_TWOS,        // 2 in every cell
    CELLS_DESCENDING,  // n - 1 down to 0, the order in which they rank
    CELLS_RANDOM,      // a fixed linear congruential sequence, the same in every run
};

// Which queue a benchmark times.
enum FixtureQueue {
    FIXTURE_GENERIC,  // an ordered_queue of the cells, with the boxed-integer comparison
    FIXTURE_INT,      // the process-wide int_queue, of the cells' values
};

// What each benchmark of the two C queues starts from: n, the size it runs
// at; n cells, the generic queue's items or the values int_queue takes; and
// the generic queue, or nullptr where int_queue is timed. Opening clears
// int_queue, so that no benchmark inherits another's nodes, and closing
// reports n items per iteration (with n as the size for the growth fit, where
// one is asked for) and releases everything.
struct Fixture {
    std::int64_t n;
    std::int32_t* cells;
    Queue* queue;
};

std::int32_t* cells_create(std::int64_t count, FixtureCells values) {
    auto* cells = static_cast<std::int32_t*>(
        std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(count)));
    if (cells == nullptr) {
        std::abort();
    }
    std::uint32_t random = 12345U;
    for (std::int64_t index = 0; index < count; ++index) {
        random = random * 1103515245U + 12345U;
        switch (values) {
            case CELLS_COUNTING:
                cells[index] = static_cast<std::int32_t>(index);
                break;
            case CELLS_TWOS:
                cells[index] = 2;
                break;
            case CELLS_DESCENDING:
                cells[index] = static_cast<std::int32_t>(count - 1 - index);
                break;
            case CELLS_RANDOM:
                cells[index] = static_cast<std::int32_t>(random >> 8);
                break;
        }
    }
    return cells;
}

// Pushes every cell, in order, into the fixture's queue.
void fixture_fill(const Fixture& fixture) {
    if (fixture.queue != nullptr) {
        for (std::int64_t index = 0; index < fixture.n; ++index) {
            if (!queue_push(fixture.queue, &fixture.cells[index])) {
                std::abort();
            }
        }
        return;
    }
    for (std::int64_t index = 0; index < fixture.n; ++index) {
        if (!int_queue_push(fixture.cells[index])) {
            std::abort();
        }
    }
}

// A queue of n items when `filled`, else an empty one.
Fixture fixture_open(const benchmark::State& state, FixtureQueue kind, FixtureCells values,
                     bool filled) {
    Fixture fixture{state.range(0), nullptr, nullptr};
    fixture.cells = cells_create(fixture.n, values);
    if (kind == FIXTURE_GENERIC) {
        fixture.queue = queue_create();
        if (fixture.queue == nullptr) {
            std::abort();
        }
        queue_set_release(fixture.queue, release_nothing);
        queue_set_compare(fixture.queue, compare_int_items);
    } else {
        int_queue_clear();
    }
    if (filled) {
        fixture_fill(fixture);
    }
    return fixture;
}

void report_items(benchmark::State& state, std::int64_t per_iteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * per_iteration);
}

void fixture_close(benchmark::State& state, Fixture* fixture) {
    report_items(state, fixture->n);
    state.SetComplexityN(fixture->n);
    if (fixture->queue != nullptr) {
        queue_destroy(fixture->queue);
    } else {
        int_queue_clear();
    }
    std::free(fixture->cells);
}

// --- ordered_queue ---------------------------------------------------------

void bm_queue_push(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, false);
    for (auto _ : state) {
        fixture_fill(fixture);
        state.PauseTiming();
        queue_clear(fixture.queue);
        state.ResumeTiming();
    }
    fixture_close(state, &fixture);
}

// n inserts of the cells into an empty queue, timed, and a clear, untimed.
// In order (events that arrive in their order), each belongs at the tail:
// against bm_queue_push, which appends the same n. In no order, each
// descends the skip index, O(log n), so O(n log n) in all.
void bm_queue_insert_all(benchmark::State& state, FixtureCells values) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, values, false);
    for (auto _ : state) {
        for (std::int64_t index = 0; index < fixture.n; ++index) {
            if (!queue_insert(fixture.queue, &fixture.cells[index])) {
                std::abort();
            }
        }
        state.PauseTiming();
        queue_clear(fixture.queue);
        state.ResumeTiming();
    }
    fixture_close(state, &fixture);
}

void bm_queue_insert_in_order(benchmark::State& state) {
    bm_queue_insert_all(state, CELLS_DESCENDING);
}

void bm_queue_insert_random(benchmark::State& state) {
    bm_queue_insert_all(state, CELLS_RANDOM);
}

void bm_queue_pop(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, false);
    for (auto _ : state) {
        state.PauseTiming();
        fixture_fill(fixture);
        state.ResumeTiming();
        for (std::int64_t index = 0; index < fixture.n; ++index) {
            benchmark::DoNotOptimize(queue_pop(fixture.queue));
        }
    }
    fixture_close(state, &fixture);
}

// n cells of 2 and a new cell of 1: the walk passes all n (each ranks ahead)
// and stops at the first 1 inserted before, so every insert passes exactly n
// nodes however many 1s have gathered behind them. One cell serves as every
// new item, since the queue releases nothing.
void bm_queue_insert(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_TWOS, true);
    std::int32_t one = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(queue_insert(fixture.queue, &one));
    }
    fixture_close(state, &fixture);
}

// Cells 0 to n-1: erasing n-1 compares every item once and removes the tail,
// which the push then puts back.
void bm_queue_erase(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, true);
    std::int32_t* last = &fixture.cells[fixture.n - 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(queue_erase(fixture.queue, last));
        queue_push(fixture.queue, last);
    }
    fixture_close(state, &fixture);
}

void bm_queue_item_at_tail(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, true);
    const auto tail = static_cast<std::int32_t>(fixture.n - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(queue_item_at(fixture.queue, tail));
    }
    fixture_close(state, &fixture);
}

void bm_queue_clear(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, false);
    for (auto _ : state) {
        state.PauseTiming();
        fixture_fill(fixture);
        state.ResumeTiming();
        queue_clear(fixture.queue);
    }
    fixture_close(state, &fixture);
}

// One pass with the cursor over n items, reading each one: flat per item.
void bm_queue_traverse(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_GENERIC, CELLS_COUNTING, true);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const QueueNode* node = queue_first(fixture.queue); node != nullptr;
             node = queue_next(node)) {
            sum += *static_cast<const std::int32_t*>(queue_node_item(node));
        }
        benchmark::DoNotOptimize(sum);
    }
    fixture_close(state, &fixture);
}

// --- int_queue: the same benchmarks on the same values ----------------------

void bm_int_queue_push(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, false);
    for (auto _ : state) {
        fixture_fill(fixture);
        state.PauseTiming();
        int_queue_clear();
        state.ResumeTiming();
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_insert_all(benchmark::State& state, FixtureCells values) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, values, false);
    for (auto _ : state) {
        for (std::int64_t index = 0; index < fixture.n; ++index) {
            if (!int_queue_insert(fixture.cells[index])) {
                std::abort();
            }
        }
        state.PauseTiming();
        int_queue_clear();
        state.ResumeTiming();
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_insert_in_order(benchmark::State& state) {
    bm_int_queue_insert_all(state, CELLS_DESCENDING);
}

void bm_int_queue_insert_random(benchmark::State& state) {
    bm_int_queue_insert_all(state, CELLS_RANDOM);
}

void bm_int_queue_pop(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, false);
    for (auto _ : state) {
        state.PauseTiming();
        fixture_fill(fixture);
        state.ResumeTiming();
        for (std::int64_t index = 0; index < fixture.n; ++index) {
            benchmark::DoNotOptimize(int_queue_pop());
        }
    }
    fixture_close(state, &fixture);
}

// n values of 2, then 1s that each pass all n.
void bm_int_queue_insert(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_TWOS, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(int_queue_insert(1));
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_erase(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, true);
    const auto last = static_cast<std::int32_t>(fixture.n - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(int_queue_erase(last));
        int_queue_push(last);
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_item_at_tail(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, true);
    const auto tail = static_cast<std::int32_t>(fixture.n - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(int_queue_item_at(tail));
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_clear(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, false);
    for (auto _ : state) {
        state.PauseTiming();
        fixture_fill(fixture);
        state.ResumeTiming();
        int_queue_clear();
    }
    fixture_close(state, &fixture);
}

void bm_int_queue_traverse(benchmark::State& state) {
    Fixture fixture = fixture_open(state, FIXTURE_INT, CELLS_COUNTING, true);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const IntNode* node = int_queue_first(); node != nullptr;
             node = int_queue_next(node)) {
            sum += int_queue_node_value(node);
        }
        benchmark::DoNotOptimize(sum);
    }
    fixture_close(state, &fixture);
}

// --- The typed facade against the same work written by hand on the C
// interface: items made with new and deleted by the queue, a CompareFn that
// compares two ints. Each pair differs only in the facade, so the ratio of
// their times is its overhead. The timed work of each is one function kept
// out of line (the owned_ and facade_ helpers below), so that a callgrind
// run can also count its instructions per call, which the machine's load
// does not move: bench/README.md has the command, with one --toggle-collect
// per helper.
// -----------------------------------------------------------------------

using FacadeQueue = ordered_queue::queue<std::int32_t>;

std::int32_t compare_owned_ints(const void* first, const void* second) {
    const std::int32_t a = *static_cast<const std::int32_t*>(first);
    const std::int32_t b = *static_cast<const std::int32_t*>(second);
    if (b < a) {
        return 1;
    }
    return a < b ? -1 : 0;
}

void release_owned_int(void* item) {
    delete static_cast<std::int32_t*>(item);
}

Queue* owned_queue_create() {
    Queue* queue = queue_create();
    if (queue == nullptr) {
        std::abort();
    }
    queue_set_compare(queue, compare_owned_ints);
    queue_set_release(queue, release_owned_int);
    return queue;
}

FacadeQueue facade_queue_create() {
    FacadeQueue queue;
    if (!queue.valid()) {
        std::abort();
    }
    return queue;
}

// Pushes count new items: value, or 0 to count - 1 when value is negative.
[[gnu::noinline]] void owned_push_all(Queue* queue, std::int64_t count, std::int32_t value) {
    for (std::int64_t index = 0; index < count; ++index) {
        auto* item = new std::int32_t(value < 0 ? static_cast<std::int32_t>(index) : value);
        if (!queue_push(queue, item)) {
            std::abort();
        }
    }
}

[[gnu::noinline]] void facade_push_all(FacadeQueue& queue, std::int64_t count, std::int32_t value) {
    for (std::int64_t index = 0; index < count; ++index) {
        if (!queue.push(std::make_unique<std::int32_t>(value < 0 ? static_cast<std::int32_t>(index)
                                                                 : value))) {
            std::abort();
        }
    }
}

// Pops count items and deletes each.
[[gnu::noinline]] void owned_pop_all(Queue* queue, std::int64_t count) {
    for (std::int64_t index = 0; index < count; ++index) {
        release_owned_int(queue_pop(queue));
    }
}

[[gnu::noinline]] void facade_pop_all(FacadeQueue& queue, std::int64_t count) {
    for (std::int64_t index = 0; index < count; ++index) {
        benchmark::DoNotOptimize(queue.pop());
    }
}

// Inserts one new item of the value.
[[gnu::noinline]] bool owned_insert_one(Queue* queue, std::int32_t value) {
    auto* item = new std::int32_t(value);
    if (queue_insert(queue, item)) {
        return true;
    }
    delete item;
    return false;
}

[[gnu::noinline]] bool facade_insert_one(FacadeQueue& queue, std::int32_t value) {
    return queue.insert(std::make_unique<std::int32_t>(value));
}

// One pass, reading every item.
[[gnu::noinline]] std::int64_t owned_sum(const Queue* queue) {
    std::int64_t sum = 0;
    for (const QueueNode* node = queue_first(queue); node != nullptr; node = queue_next(node)) {
        sum += *static_cast<const std::int32_t*>(queue_node_item(node));
    }
    return sum;
}

[[gnu::noinline]] std::int64_t facade_sum(const FacadeQueue& queue) {
    std::int64_t sum = 0;
    for (std::int32_t value : queue) {
        sum += value;
    }
    return sum;
}

// Each side's operations, for the benchmark bodies below, which are written
// once and instantiated for both sides. The forwarders are inlined, so what
// each side times is still one call of its own out-of-line helper.
struct RawOwnedOps {
    using Handle = Queue*;
    static Queue* create() {
        return owned_queue_create();
    }
    static void destroy(Queue* queue) {
        queue_destroy(queue);
    }
    static void clear(Queue* queue) {
        queue_clear(queue);
    }
    static void push_all(Queue* queue, std::int64_t count, std::int32_t value) {
        owned_push_all(queue, count, value);
    }
    static void pop_all(Queue* queue, std::int64_t count) {
        owned_pop_all(queue, count);
    }
    static bool insert_one(Queue* queue, std::int32_t value) {
        return owned_insert_one(queue, value);
    }
    static std::int64_t sum(const Queue* queue) {
        return owned_sum(queue);
    }
};

// The facade's destructor frees the queue, so destroy has nothing to do.
struct FacadeOps {
    using Handle = FacadeQueue;
    static FacadeQueue create() {
        return facade_queue_create();
    }
    static void destroy(FacadeQueue&) {}
    static void clear(FacadeQueue& queue) {
        queue.clear();
    }
    static void push_all(FacadeQueue& queue, std::int64_t count, std::int32_t value) {
        facade_push_all(queue, count, value);
    }
    static void pop_all(FacadeQueue& queue, std::int64_t count) {
        facade_pop_all(queue, count);
    }
    static bool insert_one(FacadeQueue& queue, std::int32_t value) {
        return facade_insert_one(queue, value);
    }
    static std::int64_t sum(const FacadeQueue& queue) {
        return facade_sum(queue);
    }
};

template <typename Ops>
void bm_twin_push(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    typename Ops::Handle queue = Ops::create();
    for (auto _ : state) {
        Ops::push_all(queue, n, -1);
        state.PauseTiming();
        Ops::clear(queue);
        state.ResumeTiming();
    }
    report_items(state, n);
    Ops::destroy(queue);
}

template <typename Ops>
void bm_twin_pop(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    typename Ops::Handle queue = Ops::create();
    for (auto _ : state) {
        state.PauseTiming();
        Ops::push_all(queue, n, -1);
        state.ResumeTiming();
        Ops::pop_all(queue, n);
    }
    report_items(state, n);
    Ops::destroy(queue);
}

// n items of 2, then a new 1 per iteration, which passes all n and stops at
// the 1s gathered behind them, as in bm_queue_insert; here each 1 is an
// item of its own, made with new and kept by the queue.
template <typename Ops>
void bm_twin_insert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    typename Ops::Handle queue = Ops::create();
    Ops::push_all(queue, n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ops::insert_one(queue, 1));
    }
    report_items(state, n);
    Ops::destroy(queue);
}

template <typename Ops>
void bm_twin_traverse(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    typename Ops::Handle queue = Ops::create();
    Ops::push_all(queue, n, -1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ops::sum(queue));
    }
    report_items(state, n);
    Ops::destroy(queue);
}

// Constant-time operations from 1,000 to 1,000,000 items.
constexpr std::int64_t kFlatLow = 1000;
constexpr std::int64_t kFlatHigh = 1000000;
// Walks: a few sizes, enough for the linear fit.
constexpr std::int64_t kWalkLow = 1000;
constexpr std::int64_t kWalkHigh = 100000;

// Every benchmark, in the order of the report: the generic queue, the
// integer queue, then the facade and its hand-written twin side by side
// (each twin body registered twice, as bm_raw_owned_X and bm_facade_X).
struct BenchEntry {
    const char* name;
    void (*body)(benchmark::State&);
    std::int64_t low;
    std::int64_t high;
    int multiplier;   // 10: every power of ten from low to high; 100: every other one
    bool fit_linear;  // have Google Benchmark fit the growth to O(n)
};

const BenchEntry bench_entries[] = {
    {"bm_queue_push", bm_queue_push, kFlatLow, kFlatHigh, 10, false},
    {"bm_queue_insert_in_order", bm_queue_insert_in_order, kFlatLow, kFlatHigh, 10, false},
    {"bm_queue_insert_random", bm_queue_insert_random, kWalkLow, kWalkHigh, 10, false},
    {"bm_queue_pop", bm_queue_pop, kFlatLow, kFlatHigh, 10, false},
    {"bm_queue_insert", bm_queue_insert, kWalkLow, kWalkHigh, 10, true},
    {"bm_queue_erase", bm_queue_erase, kWalkLow, kWalkHigh, 10, true},
    {"bm_queue_item_at_tail", bm_queue_item_at_tail, kWalkLow, kWalkHigh, 10, true},
    {"bm_queue_clear", bm_queue_clear, kFlatLow, kFlatHigh, 10, false},
    {"bm_queue_traverse", bm_queue_traverse, kFlatLow, kFlatHigh, 10, true},

    {"bm_int_queue_push", bm_int_queue_push, kFlatLow, kFlatHigh, 10, false},
    {"bm_int_queue_insert_in_order", bm_int_queue_insert_in_order, kFlatLow, kFlatHigh, 10, false},
    {"bm_int_queue_insert_random", bm_int_queue_insert_random, kWalkLow, kWalkHigh, 10, false},
    {"bm_int_queue_pop", bm_int_queue_pop, kFlatLow, kFlatHigh, 10, false},
    {"bm_int_queue_insert", bm_int_queue_insert, kWalkLow, kWalkHigh, 10, true},
    {"bm_int_queue_erase", bm_int_queue_erase, kWalkLow, kWalkHigh, 10, true},
    {"bm_int_queue_item_at_tail", bm_int_queue_item_at_tail, kWalkLow, kWalkHigh, 10, true},
    {"bm_int_queue_clear", bm_int_queue_clear, kFlatLow, kFlatHigh, 10, false},
    {"bm_int_queue_traverse", bm_int_queue_traverse, kFlatLow, kFlatHigh, 10, true},

    {"bm_raw_owned_push", bm_twin_push<RawOwnedOps>, kFlatLow, kFlatHigh, 100, false},
    {"bm_facade_push", bm_twin_push<FacadeOps>, kFlatLow, kFlatHigh, 100, false},
    {"bm_raw_owned_pop", bm_twin_pop<RawOwnedOps>, kFlatLow, kFlatHigh, 100, false},
    {"bm_facade_pop", bm_twin_pop<FacadeOps>, kFlatLow, kFlatHigh, 100, false},
    {"bm_raw_owned_insert", bm_twin_insert<RawOwnedOps>, kWalkLow, kWalkHigh, 100, false},
    {"bm_facade_insert", bm_twin_insert<FacadeOps>, kWalkLow, kWalkHigh, 100, false},
    {"bm_raw_owned_traverse", bm_twin_traverse<RawOwnedOps>, kFlatLow, kFlatHigh, 100, false},
    {"bm_facade_traverse", bm_twin_traverse<FacadeOps>, kFlatLow, kFlatHigh, 100, false},
};

void bench_register_all() {
    for (const BenchEntry& entry : bench_entries) {
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(entry.name, entry.body)
                                                    ->RangeMultiplier(entry.multiplier)
                                                    ->Range(entry.low, entry.high);
        if (entry.fit_linear) {
            bench->Complexity(benchmark::oN);
        }
    }
}

}  // namespace

// BENCHMARK_MAIN's steps, after the registration from the table.
int main(int argc, char** argv) {
    bench_register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
