// The skip index of both queues on a small record of its own: the heights
// it draws and the seam that chooses them, and every operation on lists
// built with chosen heights, checked against a walk from the head and the
// rules of skip_check.h after every step.
#include "skip_index/skip_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "skip_index/skip_queue.h"
#include "tests/support/fail_alloc.h"
#include "tests/support/skip_check.h"

namespace {

struct KeyNode {
    int key;
    KeyNode* next;
};

struct KeyRecord {
    KeyNode* head;
    KeyNode* tail;
    std::int32_t count;
    bool tail_inserted;
    bool holds_pushed;
    std::int32_t levels;
    std::uint64_t level_state;
    KeyNode* level_heads[kSkipIndexUpperLevels];
    KeyNode* level_tails[kSkipIndexUpperLevels];
};

// ---- Heights ----------------------------------------------------------------

// The two draws of a long list, from a zeroed state: with no pushed node
// queued, height h comes with chance (3/4)(1/4)^(h-1); among pushed nodes,
// 2 with 27/32, and h >= 3 with (5/32)(3/4)(1/4)^(h-3); the cap takes what
// is left above it. Every count is within six standard deviations of its
// expectation, and the draws of neighbouring heights do not cling together:
// a height above the least is followed by another as often as any draw is.
struct DrawCase {
    const char* name;
    int (*draw)(std::uint64_t* state);
    int least;
    double above_least;  // the chance of a height above `least`
};

const DrawCase draw_cases[] = {
    {"no_pushed_node", skip_index_draw_height, 1, 1.0 / 4},
    {"among_pushed_nodes", skip_index_draw_height_among_pushed, 2, 5.0 / 32},
};

class SkipIndexDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SkipIndexDrawTest, HeightsFallByTheirChancesFromAZeroedState) {
    constexpr int kDraws = 1000000;
    const DrawCase& kind = GetParam();
    std::uint64_t state = 0;
    std::vector<int> drawn(kSkipIndexHeights + 1, 0);
    int tall_pairs = 0;
    bool last_tall = false;
    for (int draw = 0; draw < kDraws; ++draw) {
        const int height = kind.draw(&state);
        ASSERT_GE(height, kind.least);
        ASSERT_LE(height, kSkipIndexHeights);
        drawn[static_cast<std::size_t>(height)] += 1;
        tall_pairs += last_tall && height > kind.least ? 1 : 0;
        last_tall = height > kind.least;
    }
    double chance = 1 - kind.above_least;
    double above = kind.above_least;
    for (int height = kind.least; height <= kind.least + 5; ++height) {
        const double expected = kDraws * chance;
        EXPECT_NEAR(drawn[static_cast<std::size_t>(height)], expected,
                    6 * std::sqrt(expected * (1 - chance)))
            << "height " << height;
        chance = above * 0.75;
        above /= 4;
    }
    const double pairs = kDraws * kind.above_least * kind.above_least;
    EXPECT_NEAR(tall_pairs, pairs, 6 * std::sqrt(pairs));
}

// The seam gives, for every height that a draw can give, a state whose next
// draw is that height; a draw of nothing but zero bits, the likeliest to run
// past the top, gives the cap.
TEST_P(SkipIndexDrawTest, SeamChoosesEveryHeightUpToTheCap) {
    const DrawCase& kind = GetParam();
    const bool among_pushed = kind.least == 2;
    for (int height = kind.least; height <= kSkipIndexHeights; ++height) {
        std::uint64_t state = skip_check_state_for_height(height, among_pushed);
        EXPECT_EQ(kind.draw(&state), height);
    }
    std::uint64_t state = skip_check_state_for_draw(0);
    EXPECT_EQ(skip_index_next_random(&state), 0U);
    state = skip_check_state_for_draw(0);
    EXPECT_EQ(kind.draw(&state), kSkipIndexHeights);
}

INSTANTIATE_TEST_SUITE_P(SkipIndexHeights, SkipIndexDrawTest, ::testing::ValuesIn(draw_cases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) {
                             return std::string(info.param.name);
                         });

// A list shorter than kSkipIndexShortList takes height 1 and leaves the
// state alone; from that length on every insert draws, from the state as
// given, or from a seed when it is 0, by the draw for a list that holds
// pushed nodes or the one for a list that holds none.
TEST(SkipIndexHeights, ShortListsDrawNothingAndLongOnesDrawFromTheirState) {
    const std::uint64_t tall = skip_check_state_for_height(5);
    const std::uint64_t tall_among_pushed = skip_check_state_for_height(5, true);
    // A draw of 2 among pushed nodes is a draw of 1 without them.
    const std::uint64_t least_among_pushed = skip_check_state_for_height(2, true);
    struct LengthCase {
        std::int32_t count;
        bool holds_pushed;
        std::uint64_t state;
        int height;  // 0: any height of a long list
        bool draws;
    };
    const LengthCase cases[] = {
        {0, false, tall, 1, false},
        {kSkipIndexShortList - 1, false, tall, 1, false},
        {kSkipIndexShortList - 1, true, tall_among_pushed, 1, false},
        {kSkipIndexShortList - 1, false, 0, 1, false},
        {kSkipIndexShortList, false, tall, 5, true},
        {kSkipIndexShortList, true, tall_among_pushed, 5, true},
        {kSkipIndexShortList, true, least_among_pushed, 2, true},
        {kSkipIndexShortList, false, least_among_pushed, 1, true},
        {INT32_MAX - 1, false, tall, 5, true},
        {kSkipIndexShortList, false, 0, 0, true},
        {kSkipIndexShortList, true, 0, 0, true},
    };
    for (const LengthCase& length : cases) {
        SCOPED_TRACE("count " + std::to_string(length.count) + ", holds pushed " +
                     std::to_string(length.holds_pushed) + ", state " +
                     std::to_string(length.state));
        KeyRecord record{};
        record.count = length.count;
        record.holds_pushed = length.holds_pushed;
        std::uint64_t state = length.state;
        const int height = skip_index_next_height(&record, &state);
        if (length.height == 0) {
            EXPECT_GE(height, length.holds_pushed ? 2 : 1);
            EXPECT_LE(height, kSkipIndexHeights);
        } else {
            EXPECT_EQ(height, length.height);
        }
        EXPECT_EQ(state != length.state, length.draws);
    }
}

// A zeroed state takes the process's secret mixed with the record's address
// (two records, two seeds); the reproducible build takes 0 for both.
TEST(SkipIndexHeights, ZeroedRecordsAreSeededApart) {
    const KeyRecord first{};
    const KeyRecord second{};
#if defined(SKIP_INDEX_REPRODUCIBLE) && SKIP_INDEX_REPRODUCIBLE
    EXPECT_EQ(skip_index_seed(&first), 0U);
    EXPECT_EQ(skip_index_seed(&second), 0U);
#else
    EXPECT_NE(skip_index_seed(&first), skip_index_seed(&second));
    EXPECT_NE(skip_index_seed(&first), 0U);
    EXPECT_EQ(skip_index_seed(&first), skip_index_seed(&first)) << "one secret a process";
#endif
}

// ---- Operations on a record of its own ----------------------------------------

// One step: push or insert a key (an insert at a chosen height, 1 only
// where the list is short), pop, or erase every node of a key.
enum KeyOp { KEY_PUSH, KEY_INSERT, KEY_POP, KEY_ERASE };

struct KeyStep {
    KeyOp op;
    int key;
    int height;  // KEY_INSERT only
    int asks;    // KEY_INSERT: the nodes asked, -1 when not checked
};

struct IndexCase {
    const char* name;
    std::vector<KeyStep> steps;
    int levels;  // upper levels in use at the end
};

// The list as a walk from the head would build it: the key of each node,
// and whether it came by insert (the index's nodes). Greater keys first.
struct KeyModel {
    std::vector<int> keys;
    std::vector<bool> inserted;
};

void key_model_apply(KeyModel* model, const KeyStep& step) {
    switch (step.op) {
        case KEY_PUSH:
            model->keys.push_back(step.key);
            model->inserted.push_back(false);
            break;
        case KEY_INSERT: {
            std::size_t at = 0;
            while (at < model->keys.size() && model->keys[at] > step.key) {
                ++at;
            }
            model->keys.insert(model->keys.begin() + static_cast<std::ptrdiff_t>(at), step.key);
            model->inserted.insert(model->inserted.begin() + static_cast<std::ptrdiff_t>(at), true);
            break;
        }
        case KEY_POP:
            if (!model->keys.empty()) {
                model->keys.erase(model->keys.begin());
                model->inserted.erase(model->inserted.begin());
            }
            break;
        case KEY_ERASE:
            for (std::size_t at = model->keys.size(); at-- > 0;) {
                if (model->keys[at] == step.key) {
                    model->keys.erase(model->keys.begin() + static_cast<std::ptrdiff_t>(at));
                    model->inserted.erase(model->inserted.begin() +
                                          static_cast<std::ptrdiff_t>(at));
                }
            }
            break;
    }
}

// What a step did: the nodes that an insert asked, and its new node.
struct KeyRun {
    std::vector<const KeyNode*> asked;
    const KeyNode* added;
};

KeyRun key_run(KeyRecord* record, const KeyStep& step) {
    std::vector<const KeyNode*> asked;
    const KeyNode* added = nullptr;
    switch (step.op) {
        case KEY_PUSH: {
            auto* node = skip_queue_node_new<KeyNode>(1);
            node->key = step.key;
            skip_index_push(record, node);
            break;
        }
        case KEY_INSERT: {
            auto* node = skip_queue_node_new<KeyNode>(step.height);
            node->key = step.key;
            skip_index_insert(record, node, step.height, [&](const KeyNode* queued) {
                asked.push_back(queued);
                return queued->key > step.key;
            });
            added = node;
            break;
        }
        case KEY_POP:
            if (record->count > 0) {
                std::free(skip_index_pop(record));
            }
            break;
        case KEY_ERASE:
            skip_queue_free(
                skip_index_erase(record,
                                 [&](const KeyNode* queued) { return queued->key == step.key; }),
                [](const KeyNode*) {});
            break;
    }
    return {asked, added};
}

std::vector<int> key_list(const KeyRecord* record) {
    std::vector<int> keys;
    for (const KeyNode* node : skip_check_bottom(record)) {
        keys.push_back(node->key);
    }
    return keys;
}

// Sixteen pushes and inserts of keys 1000 down to 985 (height 1, a short
// list), so that the steps after them insert into a long list.
std::vector<KeyStep> long_list(KeyOp op) {
    std::vector<KeyStep> steps;
    for (int key = 1000; key > 1000 - kSkipIndexShortList; --key) {
        steps.push_back({op, key, 1, -1});
    }
    return steps;
}

std::vector<KeyStep> joined(std::vector<KeyStep> first, const std::vector<KeyStep>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

const IndexCase index_cases[] = {
    {"first_node_opens_its_levels", {{KEY_INSERT, 5, 4, 0}}, 3},
    {"taller_node_raises_the_levels_in_front_of_the_others",
     {{KEY_INSERT, 9, 2, 0}, {KEY_INSERT, 5, 2, 1}, {KEY_INSERT, 7, 5, 2}},
     4},
    {"new_head_on_every_level",
     {{KEY_INSERT, 5, 3, 0}, {KEY_INSERT, 3, 2, 1}, {KEY_INSERT, 9, 4, 2}},
     3},
    {"behind_an_inserted_tail_asks_the_tail_alone",
     {{KEY_INSERT, 9, 3, 0}, {KEY_INSERT, 5, 2, 1}, {KEY_INSERT, 4, 4, 1}, {KEY_INSERT, 1, 2, 1}},
     3},
    {"equal_to_the_tail_goes_in_front_of_it",
     {{KEY_INSERT, 9, 3, 0}, {KEY_INSERT, 5, 2, 1}, {KEY_INSERT, 5, 3, 2}},
     2},
    {"descent_passes_nodes_and_stops_at_each_level",
     {{KEY_INSERT, 90, 5, 0},
      {KEY_INSERT, 70, 2, 1},
      {KEY_INSERT, 50, 3, 1},
      {KEY_INSERT, 30, 2, 1},
      {KEY_INSERT, 10, 4, 1},
      {KEY_INSERT, 40, 2, 4},
      {KEY_INSERT, 60, 3, -1},
      {KEY_INSERT, 20, 2, -1}},
     4},
    {"a_push_ends_what_is_known_of_the_tail",
     {{KEY_INSERT, 9, 2, 0}, {KEY_PUSH, 1, 0, -1}, {KEY_INSERT, 0, 2, 2}},
     1},
    {"pushed_nodes_between_inserted_neighbours_are_walked",
     {{KEY_INSERT, 90, 2, 0},
      {KEY_PUSH, 80, 0, -1},
      {KEY_PUSH, 75, 0, -1},
      {KEY_INSERT, 50, 2, 3},
      {KEY_INSERT, 60, 2, 4}},
     1},
    {"pop_takes_the_head_off_its_levels",
     {{KEY_INSERT, 9, 4, 0}, {KEY_INSERT, 5, 2, 1}, {KEY_POP, 0, 0, -1}, {KEY_INSERT, 7, 2, 1}},
     1},
    {"pop_of_the_only_tall_node_gives_up_its_levels",
     {{KEY_INSERT, 9, 5, 0}, {KEY_PUSH, 3, 0, -1}, {KEY_POP, 0, 0, -1}, {KEY_INSERT, 4, 2, 1}},
     1},
    {"pop_to_empty_leaves_no_tail",
     {{KEY_INSERT, 9, 3, 0}, {KEY_POP, 0, 0, -1}, {KEY_INSERT, 4, 2, 0}},
     1},
    {"erase_of_a_level_tail_moves_the_level_tail",
     {{KEY_INSERT, 9, 2, 0},
      {KEY_INSERT, 5, 3, 1},
      {KEY_INSERT, 3, 2, 1},
      {KEY_ERASE, 3, 0, -1},
      {KEY_INSERT, 1, 2, 1},
      {KEY_INSERT, 4, 3, 2}},
     2},
    {"erase_of_the_tallest_gives_up_the_top_levels",
     {{KEY_INSERT, 9, 2, 0},
      {KEY_INSERT, 5, 6, 1},
      {KEY_INSERT, 3, 2, 1},
      {KEY_ERASE, 5, 0, -1},
      {KEY_INSERT, 4, 2, 2}},
     1},
    {"erase_of_every_equal_node_on_every_level",
     {{KEY_INSERT, 5, 3, 0},
      {KEY_INSERT, 5, 2, 1},
      {KEY_PUSH, 5, 0, -1},
      {KEY_INSERT, 5, 4, 2},
      {KEY_ERASE, 5, 0, -1},
      {KEY_INSERT, 5, 2, 0}},
     1},
    {"erase_of_the_tail_ends_what_is_known_of_it",
     {{KEY_INSERT, 9, 2, 0}, {KEY_INSERT, 5, 2, 1}, {KEY_ERASE, 5, 0, -1}, {KEY_INSERT, 4, 2, 1}},
     1},
    {"short_list_then_long_one",
     joined(long_list(KEY_INSERT),
            {{KEY_INSERT, 992, 3, -1}, {KEY_INSERT, 1, 2, 1}, {KEY_INSERT, 994, 2, -1}}),
     2},
    {"pushed_list_then_inserts",
     joined(long_list(KEY_PUSH), {{KEY_INSERT, 992, 2, 9}, {KEY_INSERT, 993, 2, 9}}), 1},
};

void PrintTo(const IndexCase& index_case, std::ostream* out) {
    *out << index_case.name;
}

class IndexCaseTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexCaseTest, MatchesAWalkFromTheHead) {
    KeyRecord record{};
    KeyModel model;
    for (std::size_t index = 0; index < GetParam().steps.size(); ++index) {
        const KeyStep& step = GetParam().steps[index];
        SCOPED_TRACE("step " + std::to_string(index));
        const std::vector<std::size_t> sizes = skip_check_level_sizes(&record);
        const KeyRun run = key_run(&record, step);
        const std::vector<const KeyNode*>& asked = run.asked;
        key_model_apply(&model, step);
        ASSERT_EQ(key_list(&record), model.keys);
        ASSERT_EQ(record.count, static_cast<std::int32_t>(model.keys.size()));
        ASSERT_EQ(record.tail, model.keys.empty() ? nullptr : skip_check_bottom(&record).back());
        ASSERT_EQ(skip_check_index(&record, model.inserted,
                                   [](const KeyNode* ahead, const KeyNode* behind) {
                                       return ahead->key >= behind->key;
                                   }),
                  "");
        std::vector<const KeyNode*> distinct = asked;
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end())
            << "a node asked twice";
        if (step.op == KEY_INSERT) {
            EXPECT_EQ(skip_check_inserted_node(&record, run.added, step.height, sizes), "");
            if (step.asks >= 0) {
                EXPECT_EQ(asked.size(), static_cast<std::size_t>(step.asks));
            }
        }
    }
    EXPECT_EQ(record.levels, GetParam().levels);
    skip_queue_clear(&record, [](const KeyNode*) {});
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.head, nullptr);
    EXPECT_EQ(record.levels, 0);
}

INSTANTIATE_TEST_SUITE_P(SkipIndex, IndexCaseTest, ::testing::ValuesIn(index_cases),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             return std::string(info.param.name);
                         });

// Dropping the index makes every node count as pushed: the next insert
// walks from the head, and the list is as it was.
TEST(SkipIndexDrop, EveryNodeCountsAsPushed) {
    KeyRecord record{};
    for (const KeyStep& step : {KeyStep{KEY_INSERT, 9, 3, 0}, KeyStep{KEY_INSERT, 5, 2, 1},
                                KeyStep{KEY_INSERT, 1, 2, 1}}) {
        key_run(&record, step);
    }
    skip_index_drop(&record);
    EXPECT_EQ(record.levels, 0);
    EXPECT_FALSE(record.tail_inserted);
    EXPECT_EQ(key_list(&record), (std::vector<int>{9, 5, 1}));
    EXPECT_EQ(skip_check_index(&record, {false, false, false},
                               [](const KeyNode*, const KeyNode*) { return true; }),
              "");
    EXPECT_EQ(key_run(&record, {KEY_INSERT, 0, 2, -1}).asked.size(), 3U) << "a walk from the head";
    skip_queue_clear(&record, [](const KeyNode*) {});
}

// ---- The index check itself ---------------------------------------------------

// A sound record whose index a case breaks in one way: sixteen pushed keys
// from 1000 down, then inserts of 990 (height 3), 988 (2), 986 (3) and 984
// (2, the tail). Upper level 0 holds 990 988 986 984, level 1 990 986.
struct BrokenIndex {
    KeyRecord record;
    std::vector<bool> inserted;  // as the model knows them
};

const KeyNode* broken_at_key(const KeyRecord* record, int key) {
    for (const KeyNode* node : skip_check_bottom(record)) {
        if (node->key == key) {
            return node;
        }
    }
    return nullptr;
}

KeyNode* broken_mutable(const KeyNode* node) {
    return const_cast<KeyNode*>(node);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

struct CheckerCase {
    const char* name;
    void (*breaks)(BrokenIndex* index);
    const char* found;  // what the check says, in part
};

const CheckerCase checker_cases[] = {
    {"levels_past_the_cap", [](BrokenIndex* index) { index->record.levels = kSkipIndexHeights; },
     "levels is 16"},
    {"levels_without_a_first_level",
     [](BrokenIndex* index) { index->record.level_heads[0] = nullptr; }, "level_heads[0] is null"},
    {"model_one_node_short", [](BrokenIndex* index) { index->inserted.pop_back(); },
     "the list holds 20 nodes, the model 19"},
    {"pushed_tail_said_inserted", [](BrokenIndex* index) { index->inserted.back() = false; },
     "the tail is said to have come by insert"},
    {"pushed_nodes_without_holds_pushed",
     [](BrokenIndex* index) { index->record.holds_pushed = false; },
     "a pushed node is queued, and holds_pushed is not set"},
    {"upper_node_that_was_pushed",
     [](BrokenIndex* index) { index->inserted[10] = false; },  // the inserted 990
     "upper level 0: the node at position 10 did not come by insert"},
    {"upper_level_starts_at_a_pushed_node",
     [](BrokenIndex* index) {
         index->record.level_heads[1] = broken_mutable(broken_at_key(&index->record, 1000));
     },
     "upper level 1: node 0 is not on the level below"},
    {"upper_level_in_a_cycle",
     [](BrokenIndex* index) {
         skip_index_links(broken_mutable(broken_at_key(&index->record, 986)))[1] = broken_mutable(
             broken_at_key(&index->record, 990));
     },
     "upper level 1: node 2 is not on the level below, or out of its order"},
    {"upper_link_past_the_level_below",
     [](BrokenIndex* index) {
         skip_index_links(broken_mutable(broken_at_key(&index->record, 990)))[1] = broken_mutable(
             broken_at_key(&index->record, 985));
     },
     "upper level 1: node 1 is not on the level below"},
    {"level_tail_not_the_last_node",
     [](BrokenIndex* index) { index->record.level_tails[0] = index->record.level_heads[0]; },
     "upper level 0: level_tails is not its last node"},
    {"upper_level_out_of_rank_order",
     [](BrokenIndex* index) { broken_mutable(broken_at_key(&index->record, 988))->key = 995; },
     "upper level 0: node 1 ranks ahead of the one before"},
    {"empty_level_in_use",
     [](BrokenIndex* index) {
         index->record.levels = 3;
         index->record.level_heads[2] = nullptr;
     },
     "upper level 2: 0 nodes"},
};

void PrintTo(const CheckerCase& checker_case, std::ostream* out) {
    *out << checker_case.name;
}

class IndexCheckTest : public ::testing::TestWithParam<CheckerCase> {};

// The check finds each rule broken, and names it. The record's own fields
// are put back before the nodes are freed through the list.
TEST_P(IndexCheckTest, FindsTheBrokenRule) {
    BrokenIndex index{};
    const std::vector<KeyStep> steps = joined(long_list(KEY_PUSH), {{KEY_INSERT, 990, 3, -1},
                                                                    {KEY_INSERT, 988, 2, -1},
                                                                    {KEY_INSERT, 986, 3, -1},
                                                                    {KEY_INSERT, 984, 2, -1}});
    KeyModel model;
    for (const KeyStep& step : steps) {
        key_run(&index.record, step);
        key_model_apply(&model, step);
    }
    index.inserted = model.inserted;
    auto check = [&index] {
        return skip_check_index(
            &index.record, index.inserted,
            [](const KeyNode* ahead, const KeyNode* behind) { return ahead->key >= behind->key; });
    };
    ASSERT_EQ(index.record.levels, 2);
    ASSERT_EQ(check(), "") << "the record before it is broken";
    const KeyRecord sound = index.record;
    GetParam().breaks(&index);
    const std::string found = check();
    EXPECT_NE(found.find(GetParam().found), std::string::npos) << found;
    index.record = sound;
    skip_queue_clear(&index.record, [](const KeyNode*) {});
}

INSTANTIATE_TEST_SUITE_P(SkipIndex, IndexCheckTest, ::testing::ValuesIn(checker_cases),
                         [](const ::testing::TestParamInfo<CheckerCase>& info) {
                             return std::string(info.param.name);
                         });

// A node for an insert into a long list, at every height: refused for want
// of memory, it leaves the record as it was, generator included; accepted,
// it is one allocation of that height's size, and the record takes the
// state that drew it.
TEST(SkipQueueNodes, RefusedAndAcceptedAtEveryNodeSize) {
    for (int height = 1; height <= kSkipIndexHeights; ++height) {
        SCOPED_TRACE("height " + std::to_string(height));
        KeyRecord record{};
        record.count = kSkipIndexShortList;
        record.level_state = skip_check_state_for_height(height);
        const KeyRecord before = record;
        int drawn = 0;
        fail_alloc_at(1);
        KeyNode* refused = skip_queue_node_for_insert(&record, &drawn);
        EXPECT_EQ(refused, nullptr);
        std::free(refused);
        EXPECT_EQ(fail_alloc_failures(), 1);
        EXPECT_EQ(fail_alloc_last_size(), skip_index_node_size<KeyNode>(height));
        fail_alloc_reset();
        EXPECT_EQ(record.level_state, before.level_state);
        KeyNode* node = skip_queue_node_for_insert(&record, &drawn);
        EXPECT_NE(node, nullptr);
        std::free(node);
        EXPECT_EQ(drawn, height);
        EXPECT_EQ(fail_alloc_count(), 1);
        EXPECT_EQ(fail_alloc_last_size(), skip_index_node_size<KeyNode>(height));
        std::uint64_t expected = before.level_state;
        skip_index_draw_height(&expected);
        EXPECT_EQ(record.level_state, expected);
        fail_alloc_reset();
    }
}

// The walk to a position and the count's limit.
TEST(SkipQueueNodes, PositionsAndTheFullList) {
    KeyRecord record{};
    for (int key : {7, 8, 9}) {
        key_run(&record, {KEY_PUSH, key, 1, -1});
    }
    const struct {
        std::int32_t position;
        int key;  // -1: no node
    } positions[] = {{-1, -1}, {0, 7}, {2, 9}, {3, -1}, {INT32_MAX, -1}};
    for (const auto& at : positions) {
        const KeyNode* node = skip_queue_at(&record, at.position);
        EXPECT_EQ(node != nullptr ? node->key : -1, at.key) << "position " << at.position;
    }
    EXPECT_FALSE(skip_queue_is_full(&record));
    const std::int32_t count = record.count;
    record.count = INT32_MAX;
    EXPECT_TRUE(skip_queue_is_full(&record));
    record.count = count;
    std::vector<int> released;
    skip_queue_clear(&record, [&](const KeyNode* node) { released.push_back(node->key); });
    EXPECT_EQ(released, (std::vector<int>{7, 8, 9})) << "released head to tail";
}

}  // namespace
