// How each library uses the skip index, one table row a library: inserts
// into long queues ask few items, for every mix of pushes and inserts; the
// upper levels thin out by a quarter, and while pushed items are queued
// level 0 holds every item inserted into a long queue; the heights come
// from the queue's own state, which differs between processes unless the
// caller sets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"
#include "tests/support/fail_alloc.h"
#include "tests/support/int_queue_hook.h"
#include "tests/support/skip_check.h"

namespace {

// ---- The two libraries, behind one table of operations ---------------------

Queue* ordered = nullptr;
std::int64_t ordered_asked = 0;

std::int32_t compare_counted(const void* first, const void* second) {
    ordered_asked += 1;
    const int a = *static_cast<const int*>(first);
    const int b = *static_cast<const int*>(second);
    return a == b ? 0 : (a > b ? 1 : -1);
}

int* ordered_item(std::int32_t value) {
    auto* item = static_cast<int*>(std::malloc(sizeof(int)));
    *item = value;
    return item;
}

void ordered_reset(std::uint64_t state) {
    if (ordered == nullptr) {
        ordered = queue_create();
    }
    queue_clear(ordered);
    queue_set_compare(ordered, compare_counted);
    ordered->level_state = state;
}

bool ordered_push(std::int32_t value) {
    return queue_push(ordered, ordered_item(value));
}

bool ordered_insert(std::int32_t value) {
    return queue_insert(ordered, ordered_item(value));
}

std::vector<std::size_t> ordered_level_sizes() {
    return skip_check_level_sizes(ordered);
}

std::int64_t ordered_asks() {
    return ordered_asked;
}

void ordered_set_state(std::uint64_t state) {
    ordered->level_state = state;
}

void ordered_pop() {
    std::free(queue_pop(ordered));
}

bool ordered_erase(std::int32_t value) {
    return queue_erase(ordered, &value);
}

void ordered_reinstall() {
    queue_set_compare(ordered, compare_counted);
}

// The item is made before arm() runs, so that an armed allocation failure
// hits the node; a refused item is freed.
bool ordered_insert_armed(std::int32_t value, void (*arm)()) {
    int* item = ordered_item(value);
    arm();
    const bool accepted = queue_insert(ordered, item);
    if (!accepted) {
        std::free(item);
    }
    return accepted;
}

std::vector<const void*> ordered_nodes() {
    std::vector<const void*> nodes;
    for (const QueueNode* node : skip_check_bottom(ordered)) {
        nodes.push_back(node);
    }
    return nodes;
}

std::size_t ordered_node_bytes(int height) {
    return skip_index_node_size<QueueNode>(height);
}

std::string ordered_check_inserted_node(const void* node, int height,
                                        const std::vector<std::size_t>& sizes) {
    return skip_check_inserted_node(ordered, static_cast<const QueueNode*>(node), height, sizes);
}

// Every item came by insert, greatest first.
std::string ordered_check_all_inserted() {
    const std::vector<const QueueNode*> nodes = skip_check_bottom(ordered);
    for (std::size_t index = 1; index < nodes.size(); ++index) {
        if (*static_cast<const int*>(nodes[index - 1]->item) <
            *static_cast<const int*>(nodes[index]->item)) {
            return "not greatest first at position " + std::to_string(index);
        }
    }
    return skip_check_index(ordered, std::vector<bool>(nodes.size(), true),
                            [](const QueueNode* ahead, const QueueNode* behind) {
                                return *static_cast<const int*>(ahead->item) >=
                                       *static_cast<const int*>(behind->item);
                            });
}

std::vector<std::uintptr_t> ordered_snapshot() {
    return skip_check_snapshot(ordered);
}

void int_reset(std::uint64_t state) {
    int_queue_clear();
    int_queue_set_level_state(state);
}

void int_pop() {
    int_queue_pop();
}

bool int_insert_armed(std::int32_t value, void (*arm)()) {
    arm();
    return int_queue_insert(value);
}

std::vector<const void*> int_nodes() {
    std::vector<const void*> nodes;
    const auto limit = static_cast<std::size_t>(int_queue_size()) + 1;
    for (const IntNode* node = int_queue_first(); node != nullptr && nodes.size() < limit;
         node = int_queue_next(node)) {
        nodes.push_back(node);
    }
    return nodes;
}

// The value, padded to a pointer, the link, and one link a level above.
std::size_t int_node_bytes(int height) {
    return (2 + static_cast<std::size_t>(height - 1)) * sizeof(void*);
}

std::string int_check_inserted_node(const void* node, int height,
                                    const std::vector<std::size_t>& sizes) {
    return int_queue_test_check_inserted_node(static_cast<const IntNode*>(node), height, sizes);
}

std::string int_check_all_inserted() {
    const std::vector<const void*> nodes = int_nodes();
    for (std::size_t index = 1; index < nodes.size(); ++index) {
        if (int_queue_node_value(static_cast<const IntNode*>(nodes[index - 1])) <
            int_queue_node_value(static_cast<const IntNode*>(nodes[index]))) {
            return "not greatest first at position " + std::to_string(index);
        }
    }
    return int_queue_test_check_index(std::vector<bool>(int_nodes().size(), true));
}

struct Library {
    const char* name;
    void (*reset)(std::uint64_t state);  // empty, heights drawn from `state`
    bool (*push)(std::int32_t value);
    bool (*insert)(std::int32_t value);  // greater values ahead
    std::int64_t (*asks)();              // items asked by inserts so far
    std::vector<std::size_t> (*level_sizes)();
    void (*set_state)(std::uint64_t state);
    bool (*insert_armed)(std::int32_t value, void (*arm)());  // arm() right before
    std::vector<const void*> (*nodes)();                      // head first
    std::size_t (*node_bytes)(int height);
    std::string (*check_inserted_node)(const void* node, int height,
                                       const std::vector<std::size_t>& sizes);
    std::string (*check_all_inserted)();  // skip_check_index, greatest first
    std::vector<std::uintptr_t> (*snapshot)();
    void (*pop)();
    bool (*erase)(std::int32_t value);
    void (*reinstall)();  // the comparison installed again; null: the library has none
};

const Library libraries[] = {
    {"ordered_queue", ordered_reset, ordered_push, ordered_insert, ordered_asks,
     ordered_level_sizes, ordered_set_state, ordered_insert_armed, ordered_nodes,
     ordered_node_bytes, ordered_check_inserted_node, ordered_check_all_inserted, ordered_snapshot,
     ordered_pop, ordered_erase, ordered_reinstall},
    {"int_queue", int_reset, int_queue_push, int_queue_insert, int_queue_test_asked,
     int_queue_test_level_sizes, int_queue_test_set_level_state, int_insert_armed, int_nodes,
     int_node_bytes, int_check_inserted_node, int_check_all_inserted, int_queue_test_snapshot,
     int_pop, int_queue_erase, nullptr},
};

void PrintTo(const Library& library, std::ostream* out) {
    *out << library.name;
}

class IndexUseTest : public ::testing::TestWithParam<Library> {
   protected:
    void SetUp() override {
        GetParam().reset(1);
    }
    void TearDown() override {
        GetParam().reset(0);
        queue_destroy(ordered);
        ordered = nullptr;
    }

    // The items asked by one insert.
    static std::int64_t asks_of_insert(std::int32_t value) {
        const std::int64_t before = GetParam().asks();
        EXPECT_TRUE(GetParam().insert(value));
        return GetParam().asks() - before;
    }
};

// ---- Cost ------------------------------------------------------------------

// Blocks of one insert, K pushes that rank just below it and one insert
// below those; then new items that each fall between the last insert of a
// block and the first of the next, a gap without pushed items. Whatever K,
// such an insert asks about log n items: the descent ends at its inserted
// neighbour, and the walk behind it meets no pushed item. (An index whose
// lowest upper level holds a quarter of the inserted items ends the descent
// a few blocks early and walks their pushes: hundreds of asks at K = 100.)
TEST_P(IndexUseTest, MixedInsertsAndPushesCostLogNForEveryK) {
    constexpr std::int32_t kBlocks = 400;
    constexpr int kProbes = 300;
    for (const std::int32_t pushes : {0, 10, 100, 1000}) {
        SCOPED_TRACE("K = " + std::to_string(pushes));
        GetParam().reset(1);
        const std::int32_t span = pushes + 4;
        std::int32_t top = kBlocks * span + 10;
        for (std::int32_t block = 0; block < kBlocks; ++block) {
            const std::int32_t first = top - block * span;
            ASSERT_TRUE(GetParam().insert(first));
            for (std::int32_t below = 1; below <= pushes; ++below) {
                ASSERT_TRUE(GetParam().push(first - below));
            }
            ASSERT_TRUE(GetParam().insert(first - pushes - 1));
        }
        std::mt19937 random(9);
        double mean = 0;
        std::int64_t most = 0;
        for (int probe = 0; probe < kProbes; ++probe) {
            const auto block = static_cast<std::int32_t>(random() % (kBlocks - 1));
            const std::int64_t asks = asks_of_insert(top - block * span - pushes - 2);
            mean += static_cast<double>(asks) / kProbes;
            most = std::max(most, asks);
        }
        const double items = static_cast<double>(kBlocks) * (pushes + 2);
        const double log4 = std::log(items) / std::log(4.0);
        EXPECT_LT(mean, 3 * log4 + 8) << "items " << items;
        EXPECT_LT(most, static_cast<std::int64_t>(12 * log4 + 20));
    }
}

// Random inserts into a long queue ask O(log n) items: into 4096 items a
// few dozen, where a walk from the head asks half of them on average; so
// does a tie with the tail of items inserted in order, which a walk asks
// all of. The bounds are about four times what the index needs.
TEST_P(IndexUseTest, InsertIntoALongQueueAsksFewItems) {
    constexpr int kItems = 4096;
    std::mt19937 random(7);
    for (int index = 0; index < kItems; ++index) {
        ASSERT_TRUE(GetParam().insert(static_cast<std::int32_t>(random() % 1000000)));
    }
    struct Run {
        const char* name;
        bool in_order;  // the queue filled by kItems down to 1, probes all 1
    };
    for (const Run run : {Run{"scattered", false}, Run{"ties with the tail", true}}) {
        SCOPED_TRACE(run.name);
        if (run.in_order) {
            GetParam().reset(1);
            for (std::int32_t value = kItems; value > 0; --value) {
                ASSERT_TRUE(GetParam().insert(value));
            }
        }
        double mean = 0;
        std::int64_t most = 0;
        for (int probe = 0; probe < 200; ++probe) {
            const auto value = run.in_order ? 1 : static_cast<std::int32_t>(random() % 1000000);
            const std::int64_t asks = asks_of_insert(value);
            mean += static_cast<double>(asks) / 200;
            most = std::max(most, asks);
        }
        EXPECT_LT(mean, 40.0);
        EXPECT_LT(most, 160);
    }
}

// Keys chosen against heights that are known: every node taller than the
// least ranks behind every other, so that the levels that hold them start
// behind the place of an item that ranks ahead, and the descent walks from
// the head. `expected_state` is the state that the keys expect the queue to
// draw from; among pushed items, the queue starts with one pushed item that
// ranks ahead of all. Gives the mean items asked by the inserts of 200 such
// items into the front part.
double attacked_insert_cost(const Library& library, std::uint64_t expected_state,
                            bool among_pushed) {
    constexpr int kItems = 4000;
    std::uint64_t state = expected_state;
    std::int32_t queued = 0;
    if (among_pushed) {
        EXPECT_TRUE(library.push(1 << 30));
        queued += 1;
    }
    const int least = among_pushed ? 2 : 1;
    auto draw = [&] {
        if (queued++ < kSkipIndexShortList) {
            return 1;
        }
        return among_pushed ? skip_index_draw_height_among_pushed(&state)
                            : skip_index_draw_height(&state);
    };
    for (int index = 0; index < kItems; ++index) {
        const std::int32_t key = draw() <= least ? 2 * (1000000 - index) : index;
        EXPECT_TRUE(library.insert(key));
    }
    std::mt19937 random(4);
    std::int64_t asked = 0;
    int probes = 0;
    for (int index = kItems; probes < 200; ++index) {
        const auto front = static_cast<std::int32_t>(random() % kItems);
        if (draw() > least) {
            EXPECT_TRUE(library.insert(index));
            continue;
        }
        const std::int64_t before = library.asks();
        EXPECT_TRUE(library.insert(2 * (1000000 - front) - 1));
        asked += library.asks() - before;
        probes += 1;
    }
    return static_cast<double>(asked) / probes;
}

// Against a state that the caller set, and so knows, such keys cost a walk
// of the list or of level 0 from the head; against a zeroed queue, whose
// heights come from a secret of the process, they cost what random keys
// do. (A build for reproducible heights draws a zeroed queue's from state
// 0, which the keys then hit.)
TEST_P(IndexUseTest, KeysChosenAgainstTheHeightsCostNoMoreWithoutAKnownState) {
    for (const bool among_pushed : {false, true}) {
        SCOPED_TRACE(among_pushed ? "among pushed items" : "no pushed item");
        GetParam().reset(77);
        EXPECT_GT(attacked_insert_cost(GetParam(), 77, among_pushed), 1000.0)
            << "the keys hit a known state";
        GetParam().reset(0);
        const double seeded = attacked_insert_cost(GetParam(), 0, among_pushed);
#if defined(SKIP_INDEX_REPRODUCIBLE) && SKIP_INDEX_REPRODUCIBLE
        EXPECT_GT(seeded, 1000.0);
#else
        EXPECT_LT(seeded, 40.0);
#endif
    }
}

// ---- Heights ----------------------------------------------------------------

// A refused insert, at every height a node of a long queue of inserted
// items can have,
// leaves every level and the generator as they were; accepted, the node of
// that height (one allocation of its size) is on exactly the upper levels
// below its height, each of which holds one node more, and the index stays
// sound.
TEST_P(IndexUseTest, InsertAtEveryNodeSizeRefusedAndAccepted) {
    const Library& library = GetParam();
    std::mt19937 random(11);
    for (int index = 0; index < 200; ++index) {
        ASSERT_TRUE(library.insert(static_cast<std::int32_t>(random() % 1000)));
    }
    for (int height = 1; height <= kSkipIndexHeights; ++height) {
        SCOPED_TRACE("height " + std::to_string(height));
        const std::size_t size = library.node_bytes(height);
        const std::int32_t value = height * 50;
        library.set_state(skip_check_state_for_height(height));
        const std::vector<std::uintptr_t> before = library.snapshot();
        const std::vector<std::size_t> sizes = library.level_sizes();
        const std::vector<const void*> nodes = library.nodes();
        for (void (*arm)() : {+[] { fail_alloc_at(1); }, +[] { fail_alloc_from(1); }}) {
            EXPECT_FALSE(library.insert_armed(value, arm));
            EXPECT_EQ(fail_alloc_failures(), 1);
            EXPECT_EQ(fail_alloc_last_size(), size);
            fail_alloc_reset();
            EXPECT_EQ(library.snapshot(), before);
        }
        ASSERT_TRUE(library.insert_armed(value, fail_alloc_reset));
        EXPECT_EQ(fail_alloc_count(), 1);
        EXPECT_EQ(fail_alloc_last_size(), size);
        const std::vector<const void*> after = library.nodes();
        const auto added = std::find_if(after.begin(), after.end(), [&](const void* node) {
            return std::find(nodes.begin(), nodes.end(), node) == nodes.end();
        });
        ASSERT_NE(added, after.end()) << "no new node in the list";
        EXPECT_EQ(library.check_inserted_node(*added, height, sizes), "");
        EXPECT_EQ(library.check_all_inserted(), "");
    }
}

// What a queue went through before the inserts whose heights are counted.
enum class Before { nothing, popped, erased, reinstalled };

// Empties the library's queue, then pushes and inserts kFirstItems items
// and pops them, erases them or installs the comparison again, as `before`
// says; gives the items left queued.
constexpr std::int32_t kFirstItems = 100;

std::int32_t queue_after(const Library& library, Before before) {
    library.reset(1);
    if (before == Before::nothing) {
        return 0;
    }
    for (std::int32_t index = 0; index < kFirstItems; ++index) {
        EXPECT_TRUE(index % 2 == 0 ? library.push(7) : library.insert(7));
    }
    switch (before) {
        case Before::popped:
            for (std::int32_t index = 0; index < kFirstItems; ++index) {
                library.pop();
            }
            return 0;
        case Before::erased:
            EXPECT_TRUE(library.erase(7));
            return 0;
        case Before::reinstalled:
            library.reinstall();
            return kFirstItems;
        case Before::nothing:
            break;
    }
    return kFirstItems;
}

// The upper levels of a long queue, by what it holds when its items are
// inserted. No pushed item: a quarter of the inserted items are on upper
// level 0, a sixteenth on level 1, and so on. Pushed items queued: every
// inserted item is on level 0, 5/32 of them on level 1, then a quarter a
// level. A queue emptied draws as one that never held a pushed item; after
// its comparison is installed again every queued item counts as pushed.
// Each count is within six standard deviations.
TEST_P(IndexUseTest, UpperLevelsFollowWhatTheQueueHolds) {
    constexpr int kItems = 40000;
    struct Shape {
        const char* name;
        int push_every;  // a push after every that many inserts; 0: none
        Before before;
        bool among_pushed;
    };
    const Shape shapes[] = {
        {"inserts alone", 0, Before::nothing, false},
        {"a push every 8 inserts", 8, Before::nothing, true},
        {"a push every 1000 inserts", 1000, Before::nothing, true},
        {"inserts after pushes popped to empty", 0, Before::popped, false},
        {"inserts after pushes erased to empty", 0, Before::erased, false},
        {"inserts after the comparison installed again", 0, Before::reinstalled, true},
    };
    std::mt19937 random(3);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        if (shape.before == Before::reinstalled && GetParam().reinstall == nullptr) {
            continue;  // int_queue has no comparison to install
        }
        const std::int32_t queued = queue_after(GetParam(), shape.before);
        for (int index = 0; index < kItems; ++index) {
            ASSERT_TRUE(GetParam().insert(static_cast<std::int32_t>(random() % (1 << 30))));
            if (shape.push_every != 0 && index % shape.push_every == 0) {
                ASSERT_TRUE(GetParam().push(0));
            }
        }
        // The inserts into a queue of kSkipIndexShortList items or more.
        const double long_inserts = kItems - std::max(0, kSkipIndexShortList - queued);
        const std::vector<std::size_t> sizes = GetParam().level_sizes();
        ASSERT_GE(sizes.size(), 5U);
        // Level 0 holds all of them among pushed items, within the items
        // inserted while the queue was short.
        const double on_level_0 = shape.among_pushed ? long_inserts : long_inserts / 4;
        const double spread = shape.among_pushed ? kSkipIndexShortList : 6 * std::sqrt(on_level_0);
        EXPECT_NEAR(static_cast<double>(sizes[0]), on_level_0, spread);
        double expected = shape.among_pushed ? long_inserts * 5 / 32 : on_level_0 / 4;
        for (std::size_t level = 1; level < 5; ++level) {
            EXPECT_NEAR(static_cast<double>(sizes[level]), expected, 6 * std::sqrt(expected))
                << "level " << level;
            expected /= 4;
        }
    }
}

// The heights come from the queue's own state: the same state and inserts
// build the same levels, whatever was drawn before; another state others.
TEST_P(IndexUseTest, HeightsFollowTheQueuesOwnState) {
    auto build = [&](std::uint64_t state) {
        GetParam().reset(state);
        std::mt19937 random(5);
        for (int index = 0; index < 2000; ++index) {
            EXPECT_TRUE(GetParam().insert(static_cast<std::int32_t>(random() % 100000)));
        }
        return GetParam().level_sizes();
    };
    const std::vector<std::size_t> first = build(77);
    EXPECT_EQ(build(77), first);
    EXPECT_NE(build(78), first);
    EXPECT_NE(build(0), first) << "a zeroed state draws from its own seed";
}

INSTANTIATE_TEST_SUITE_P(Libraries, IndexUseTest, ::testing::ValuesIn(libraries),
                         [](const ::testing::TestParamInfo<Library>& info) {
                             return std::string(info.param.name);
                         });

// ---- Between processes --------------------------------------------------------

// The probe's report of the heights that both libraries drew in a fresh
// process, with `arguments`.
std::string probe(const std::string& arguments) {
    const std::string command = std::string(QUEUE_HEIGHTS_PROBE) + " " + arguments;
    // NOLINTNEXTLINE(cert-env33-c): the probe's path is the build's own
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Two processes draw different heights by default (in a build for
// reproducible heights, the same), and the same heights from a state that
// the caller sets.
TEST(IndexHeights, DifferBetweenProcessesUnlessAStateIsSet) {
    const std::string first = probe("");
    ASSERT_NE(first.find("ordered_queue"), std::string::npos) << first;
    ASSERT_NE(first.find("int_queue"), std::string::npos) << first;
#if defined(SKIP_INDEX_REPRODUCIBLE) && SKIP_INDEX_REPRODUCIBLE
    EXPECT_EQ(probe(""), first);
#else
    const std::string second = probe("");
    EXPECT_NE(second.substr(0, second.find('\n')), first.substr(0, first.find('\n')));
    EXPECT_NE(second.substr(second.find('\n')), first.substr(first.find('\n')));
#endif
    const std::string set = probe("12345");
    EXPECT_EQ(probe("12345"), set);
    EXPECT_NE(set, first);
}

}  // namespace
