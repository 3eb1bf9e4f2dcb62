// Unit tests of the typed facade ordered_queue::queue<T, Rank>. Items are
// Tracked values that count the live instances, so every step also shows
// who owns what: an item that the queue refuses stays with the caller, and
// the queue deletes exactly the items it discards, once each. The model
// test at the end drives random operations against a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <queue>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "queue/ordered_queue.hpp"
#include "tests/support/fail_alloc.h"
#include "tests/support/ordered_model.h"

#if __cplusplus >= 202002L
#include <compare>
#endif

// Functions of the C interface's names, found by argument-dependent lookup
// for the items below if the facade called the C interface unqualified; as
// better matches than the C functions' void*, they would be chosen, and
// would refuse every item.
namespace adl_trap {
struct Item {
    int value;
};
inline bool operator<(const Item& first, const Item& second) {
    return first.value < second.value;
}
inline int calls = 0;
template <class T>
bool queue_push(Queue*, T*) {
    ++calls;
    return false;
}
template <class T>
bool queue_insert(Queue*, T*) {
    ++calls;
    return false;
}
template <class T>
bool queue_erase(Queue*, const T*) {
    ++calls;
    return false;
}
}  // namespace adl_trap

namespace {

// A value that counts its live instances; compared by operator< alone,
// which is all that greater_first needs.
struct Tracked {
    static int live;
    int value;
    explicit Tracked(int initial) : value(initial) {
        ++live;
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() {
        --live;
    }
};
int Tracked::live = 0;

bool operator<(const Tracked& first, const Tracked& second) {
    return first.value < second.value;
}

using TrackedQueue = ordered_queue::queue<Tracked>;

std::unique_ptr<Tracked> tracked(int value) {
    return std::make_unique<Tracked>(value);
}

// The values head to tail, read through range-for, of a queue of any item
// with a value.
template <typename FacadeQueue>
std::vector<int> values_of(const FacadeQueue& queue) {
    std::vector<int> values;
    for (const auto& item : queue) {
        values.push_back(item.value);
    }
    return values;
}

// Contents, size and emptiness agree, and every live Tracked is queued
// (the tests hold none of their own when they call this). The size compares
// with a std::size_t as it is, as a counting loop's condition would.
template <typename FacadeQueue>
::testing::AssertionResult holds(const FacadeQueue& queue, const std::vector<int>& expected) {
    const std::vector<int> actual = values_of(queue);
    if (actual != expected) {
        ::testing::Message contents;
        for (int value : actual) {
            contents << ' ' << value;
        }
        return ::testing::AssertionFailure() << "contents {" << contents << " }";
    }
    if (queue.size() != expected.size() || queue.empty() != expected.empty()) {
        return ::testing::AssertionFailure()
               << "size " << queue.size() << ", empty " << queue.empty();
    }
    if (Tracked::live != static_cast<int>(expected.size())) {
        return ::testing::AssertionFailure() << Tracked::live << " live items";
    }
    return ::testing::AssertionSuccess();
}

struct FacadeTest : ::testing::Test {
    void SetUp() override {
        fail_alloc_reset();
        Tracked::live = 0;
    }
    void TearDown() override {
        fail_alloc_reset();
        EXPECT_EQ(Tracked::live, 0) << "an item outlived its owner";
    }
};

static_assert(!std::is_copy_constructible<TrackedQueue>::value, "move-only");
static_assert(std::is_nothrow_move_constructible<TrackedQueue>::value, "moves throw nothing");
static_assert(std::is_nothrow_move_assignable<TrackedQueue>::value, "moves throw nothing");
static_assert(sizeof(TrackedQueue) == sizeof(Queue*), "one pointer, nothing more");
static_assert(std::is_same<TrackedQueue::size_type, std::size_t>::value, "sizes as std::size_t");

// The C queue's order rules, through the typed calls: insert keeps the
// greatest at the head with equal items newest first, push appends whatever
// the rank, pop takes the head, erase removes every equal item.
TEST_F(FacadeTest, OperationsKeepTheQueuesOrder) {
    TrackedQueue queue;
    ASSERT_TRUE(queue.valid());
    EXPECT_TRUE(holds(queue, {}));
    for (int value : {3, 7, 5}) {
        EXPECT_TRUE(queue.insert(tracked(value)));
    }
    EXPECT_TRUE(holds(queue, {7, 5, 3}));
    EXPECT_TRUE(queue.push(tracked(9)));
    EXPECT_TRUE(holds(queue, {7, 5, 3, 9}));

    // Two more 5s: each goes in front of the first equal one.
    auto newer = tracked(5);
    const Tracked* newer_address = newer.get();
    EXPECT_TRUE(queue.insert(std::move(newer)));
    EXPECT_EQ(newer, nullptr) << "an accepted item leaves the caller";
    EXPECT_TRUE(holds(queue, {7, 5, 5, 3, 9}));
    EXPECT_EQ(&*std::next(queue.begin()), newer_address) << "the newest 5 stands first";

    std::unique_ptr<Tracked> head = queue.pop();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->value, 7);
    head.reset();
    EXPECT_TRUE(holds(queue, {5, 5, 3, 9}));

    EXPECT_TRUE(queue.erase(Tracked(5)));
    EXPECT_TRUE(holds(queue, {3, 9})) << "both 5s deleted";
    EXPECT_FALSE(queue.erase(Tracked(4)));
    EXPECT_TRUE(holds(queue, {3, 9}));

    queue.clear();
    EXPECT_TRUE(holds(queue, {}));
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_TRUE(queue.push(tracked(1))) << "usable after clear";
    EXPECT_TRUE(holds(queue, {1}));
}

TEST_F(FacadeTest, DestructorDeletesEveryItem) {
    {
        TrackedQueue queue;
        for (int value : {2, 8, 2, 6}) {
            ASSERT_TRUE(queue.insert(tracked(value)));
        }
        EXPECT_EQ(Tracked::live, 4);
    }
    EXPECT_EQ(Tracked::live, 0);
}

// Iteration is one forward pass, head to tail, usable by the standard
// algorithms; an empty queue begins at its end.
TEST_F(FacadeTest, ConstIterationRunsHeadToTail) {
    TrackedQueue queue;
    EXPECT_TRUE(queue.begin() == queue.end());
    for (int value : {4, 1, 6}) {
        ASSERT_TRUE(queue.push(tracked(value)));
    }
    const TrackedQueue& view = queue;
    EXPECT_EQ(std::distance(view.cbegin(), view.cend()), 3);
    auto found = std::find_if(view.begin(), view.end(),
                              [](const Tracked& item) { return item.value == 1; });
    ASSERT_NE(found, view.end());
    EXPECT_EQ(found->value, 1);
    auto after = found++;
    EXPECT_EQ(after->value, 1) << "post-increment yields the old position";
    EXPECT_EQ(found->value, 6);
    EXPECT_TRUE(++found == view.end());
    EXPECT_TRUE(holds(queue, {4, 1, 6})) << "iterating changes nothing";
}

// A refused item stays in the caller's unique_ptr: a null item, and items
// refused for want of a node.
TEST_F(FacadeTest, RefusedItemStaysWithTheCaller) {
    TrackedQueue queue;
    ASSERT_TRUE(queue.valid());
    std::unique_ptr<Tracked> none;
    EXPECT_FALSE(queue.push(std::move(none)));
    EXPECT_FALSE(queue.insert(std::move(none)));

    ASSERT_TRUE(queue.push(tracked(5)));
    struct Refusal {
        const char* what;
        bool (TrackedQueue::*call)(std::unique_ptr<Tracked>&&);
    };
    const Refusal refusals[] = {{"push", &TrackedQueue::push}, {"insert", &TrackedQueue::insert}};
    for (const Refusal& refusal : refusals) {
        auto item = tracked(3);
        const Tracked* address = item.get();
        fail_alloc_at(1);
        EXPECT_FALSE((queue.*refusal.call)(std::move(item))) << refusal.what;
        fail_alloc_reset();
        EXPECT_EQ(item.get(), address) << refusal.what << ": the item is still the caller's";
        item.reset();
        EXPECT_TRUE(holds(queue, {5})) << refusal.what;
    }
}

// Creation fails for want of the record: the facade is then a null queue,
// on which every operation reports failure or emptiness, and refused items
// stay with the caller.
TEST_F(FacadeTest, FailedCreationActsAsTheNullQueue) {
    auto item = tracked(4);
    fail_alloc_at(1);
    TrackedQueue queue;
    fail_alloc_reset();
    EXPECT_FALSE(queue.valid());
    EXPECT_FALSE(static_cast<bool>(queue));
    // A refusal does not move from the item, which is what is tested here.
    // NOLINTBEGIN(bugprone-use-after-move)
    EXPECT_FALSE(queue.push(std::move(item)));
    EXPECT_FALSE(queue.insert(std::move(item)));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(queue.erase(*item));
    // NOLINTEND(bugprone-use-after-move)
    EXPECT_EQ(queue.pop(), nullptr);
    queue.clear();
    EXPECT_EQ(queue.size(), 0U);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.begin() == queue.end());
    EXPECT_EQ(fail_alloc_count(), 0) << "the null queue allocates nothing";
}

// A move hands the queue over and leaves a null queue behind; a move
// assignment first deletes the items that the target held.
TEST_F(FacadeTest, MovesHandTheQueueOver) {
    TrackedQueue first;
    ASSERT_TRUE(first.push(tracked(1)));
    ASSERT_TRUE(first.push(tracked(2)));
    // The moved-from state is what is tested here.
    // NOLINTBEGIN(bugprone-use-after-move, clang-analyzer-cplusplus.Move)
    TrackedQueue second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(first.size(), 0U);
    EXPECT_TRUE(holds(second, {1, 2}));

    TrackedQueue third;
    ASSERT_TRUE(third.push(tracked(9)));
    third = std::move(second);
    EXPECT_TRUE(holds(third, {1, 2})) << "9 deleted, 1 and 2 taken over";
    EXPECT_FALSE(second.valid());
    // NOLINTEND(bugprone-use-after-move, clang-analyzer-cplusplus.Move)
    auto& alias = third;
    third = std::move(alias);
    EXPECT_TRUE(holds(third, {1, 2})) << "a move onto itself changes nothing";
}

// A comparator of its own: tasks ranked by priority alone, lowest number
// first, so an erase probe removes every task of its priority; the
// std::string members show that items are deleted as T, not freed.
struct Task {
    int priority;
    std::string name;
};

struct UrgentFirst {
    std::int32_t operator()(const Task& first, const Task& second) const {
        return second.priority - first.priority;
    }
};

TEST_F(FacadeTest, RankComparatorDecidesOrderAndEquality) {
    ordered_queue::queue<Task, UrgentFirst> tasks;
    ASSERT_TRUE(tasks.valid());
    const Task input[] = {{2, "write the report, then send it out"},
                          {1, "fix the build"},
                          {3, "water the plants"},
                          {1, "answer the mail"}};
    for (const Task& task : input) {
        ASSERT_TRUE(tasks.insert(std::make_unique<Task>(task)));
    }
    std::vector<std::string> names;
    for (const Task& task : tasks) {
        names.push_back(task.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"answer the mail", "fix the build",
                                        "write the report, then send it out", "water the plants"}));
    EXPECT_TRUE(tasks.erase(Task{1, ""}));
    EXPECT_EQ(tasks.size(), 2U);
    std::unique_ptr<Task> next = tasks.pop();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->priority, 2);
}

// ---- Ranks of each accepted result type -----------------------------------

// The values head to tail of a queue of ints.
template <typename Rank>
std::vector<int> int_values(const ordered_queue::queue<int, Rank>& queue) {
    return std::vector<int>(queue.begin(), queue.end());
}

// A bool Rank is a comparator with std::priority_queue's meaning: insert
// puts at the head what that queue's top() would show, erase removes the
// items that are neither ahead nor behind the probe, and push appends
// whatever the rank.
template <typename Rank>
void expect_priority_queue_order(const std::vector<int>& head_to_tail) {
    const std::vector<int> input = {3, 1, 5, 2, 4, 3};
    ordered_queue::queue<int, Rank> queue;
    std::priority_queue<int, std::vector<int>, Rank> reference;
    for (int value : input) {
        EXPECT_TRUE(queue.insert(std::make_unique<int>(value)));
        reference.push(value);
    }
    EXPECT_EQ(int_values(queue), head_to_tail);
    std::vector<int> popped_by_reference;
    for (; !reference.empty(); reference.pop()) {
        popped_by_reference.push_back(reference.top());
    }
    EXPECT_EQ(int_values(queue), popped_by_reference);

    EXPECT_TRUE(queue.erase(3));
    std::vector<int> expected = head_to_tail;
    expected.erase(std::remove(expected.begin(), expected.end(), 3), expected.end());
    EXPECT_EQ(int_values(queue), expected) << "only the 3s erased";
    EXPECT_TRUE(queue.push(std::make_unique<int>(9)));
    expected.push_back(9);
    EXPECT_EQ(int_values(queue), expected);
}

TEST(FacadeRankTest, BoolComparatorsRankAsInAPriorityQueue) {
    {
        SCOPED_TRACE("std::less: the greatest at the head");
        expect_priority_queue_order<std::less<int>>({5, 4, 3, 3, 2, 1});
    }
    {
        SCOPED_TRACE("std::greater: the least at the head");
        expect_priority_queue_order<std::greater<int>>({1, 2, 3, 3, 4, 5});
    }
}

// A three-way result of 64 bits counts by its sign: 2^32 - 0 is no tie.
struct Difference64 {
    std::int64_t operator()(const std::int64_t& first, const std::int64_t& second) const {
        return first - second;
    }
};

TEST(FacadeRankTest, WideSignedResultsCountBySignAlone) {
    constexpr std::int64_t kFar = std::int64_t{1} << 32;
    ordered_queue::queue<std::int64_t, Difference64> queue;
    for (std::int64_t value : {std::int64_t{0}, kFar, -kFar}) {
        ASSERT_TRUE(queue.insert(std::make_unique<std::int64_t>(value)));
    }
    EXPECT_EQ(std::vector<std::int64_t>(queue.begin(), queue.end()),
              (std::vector<std::int64_t>{kFar, 0, -kFar}));
    EXPECT_TRUE(queue.erase(0));
    EXPECT_EQ(std::vector<std::int64_t>(queue.begin(), queue.end()),
              (std::vector<std::int64_t>{kFar, -kFar}))
        << "only 0 erased";
}

#if __cplusplus >= 202002L
// C++20: a captureless lambda's type is default-constructible, and the
// orderings count by their sign.
constexpr auto kSmallerFirst = [](const int& first, const int& second) { return second <=> first; };

struct NearerZeroFirst {
    std::weak_ordering operator()(const int& first, const int& second) const {
        return std::abs(second) <=> std::abs(first);
    }
};

TEST(FacadeRankTest, OrderingResultsAndLambdasRankBySign) {
    ordered_queue::queue<int, decltype(kSmallerFirst)> smaller_first;
    ordered_queue::queue<int, NearerZeroFirst> nearer_zero;
    for (int value : {3, -2, 1, 2}) {
        ASSERT_TRUE(smaller_first.insert(std::make_unique<int>(value)));
        ASSERT_TRUE(nearer_zero.insert(std::make_unique<int>(value)));
    }
    EXPECT_EQ(int_values(smaller_first), (std::vector<int>{-2, 1, 2, 3}));
    EXPECT_EQ(int_values(nearer_zero), (std::vector<int>{1, 2, -2, 3})) << "ties newest first";
    EXPECT_TRUE(smaller_first.erase(2));
    EXPECT_EQ(int_values(smaller_first), (std::vector<int>{-2, 1, 3}));
    EXPECT_TRUE(nearer_zero.erase(2));
    EXPECT_EQ(int_values(nearer_zero), (std::vector<int>{1, 3})) << "2 and -2 rank equal";
}
#endif

// The facade reaches the C interface itself, never a function of the same
// name that argument-dependent lookup finds beside the item's type.
TEST(FacadeRankTest, CallsReachTheCInterfaceWhateverTheItemsNamespace) {
    adl_trap::calls = 0;
    ordered_queue::queue<adl_trap::Item> queue;
    EXPECT_TRUE(queue.push(std::make_unique<adl_trap::Item>(adl_trap::Item{1})));
    EXPECT_TRUE(queue.insert(std::make_unique<adl_trap::Item>(adl_trap::Item{2})));
    EXPECT_TRUE(queue.erase(adl_trap::Item{1}));
    EXPECT_EQ(queue.size(), 1U);
    EXPECT_EQ(adl_trap::calls, 0);
}

// The queue erases the item that is the probe itself, and every item equal
// to it, as with any other probe.
TEST_F(FacadeTest, EraseTakesAQueuedItemAsProbe) {
    TrackedQueue queue;
    for (int value : {5, 5, 7, 5, 3}) {
        ASSERT_TRUE(queue.push(tracked(value)));
    }
    EXPECT_TRUE(queue.erase(*queue.begin()));
    EXPECT_TRUE(holds(queue, {7, 3}));
    EXPECT_TRUE(queue.erase(*std::next(queue.begin())));
    EXPECT_TRUE(holds(queue, {7}));
}

// Items whose unary operator& is deleted, or answers another item's
// address: the queue takes a probe's own address, whatever operator& says.
struct Unaddressable {
    int value;
    const Unaddressable* operator&() const = delete;
};

bool operator<(const Unaddressable& first, const Unaddressable& second) {
    return first.value < second.value;
}

struct Misaddressed {
    int value;
    const Misaddressed* operator&() const;
};

bool operator<(const Misaddressed& first, const Misaddressed& second) {
    return first.value < second.value;
}

// What every Misaddressed claims as its address.
const Misaddressed kDecoy{9};

const Misaddressed* Misaddressed::operator&() const {
    return std::addressof(kDecoy);
}

template <typename Item>
void expect_erase_by_the_probes_own_address() {
    ordered_queue::queue<Item> queue;
    for (int value : {1, 9, 1, 2}) {
        ASSERT_TRUE(queue.push(std::make_unique<Item>(Item{value})));
    }
    const Item probe{1};
    ASSERT_TRUE(queue.contains(probe));
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_TRUE(queue.erase(probe));
    EXPECT_EQ(values_of(queue), (std::vector<int>{9, 2})) << "the 1s erased, and only they";
    EXPECT_FALSE(queue.erase(probe));
}

TEST(FacadeAddressTest, EraseTakesTheProbesOwnAddress) {
    const Misaddressed liar{1};
    ASSERT_EQ(&liar, std::addressof(kDecoy)) << "the fixture's operator& answers the decoy";
    expect_erase_by_the_probes_own_address<Unaddressable>();
    expect_erase_by_the_probes_own_address<Misaddressed>();
}

// Items of a type derived from T: accepted ones are deleted as what they
// are (through T's virtual destructor); a refused one stays with the
// caller's unique_ptr, which is not moved from.
struct Base {
    static int live;
    Base() {
        ++live;
    }
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    virtual ~Base() {
        --live;
    }
    bool operator<(const Base& other) const {
        return rank() < other.rank();
    }
    [[nodiscard]] virtual int rank() const {
        return 0;
    }
};
int Base::live = 0;

struct Derived : Base {
    static int live;
    Derived() {
        ++live;
    }
    Derived(const Derived&) = delete;
    Derived& operator=(const Derived&) = delete;
    ~Derived() override {
        --live;
    }
    [[nodiscard]] int rank() const override {
        return 1;
    }
};
int Derived::live = 0;

TEST(FacadeDerivedTest, DerivedItemsMoveOnlyWhenAccepted) {
    Base::live = 0;
    Derived::live = 0;
    {
        ordered_queue::queue<Base> queue;
        ASSERT_TRUE(queue.insert(std::make_unique<Base>()));
        auto derived = std::make_unique<Derived>();
        EXPECT_TRUE(queue.insert(std::move(derived)));
        EXPECT_EQ(derived, nullptr);
        EXPECT_EQ(queue.begin()->rank(), 1) << "the derived item ranks ahead";
        EXPECT_TRUE(queue.push(std::make_unique<Derived>()));

        ordered_queue::queue<Base> taken(std::move(queue));
        auto refused = std::make_unique<Derived>();
        const Derived* address = refused.get();
        // The moved-from queue refuses, which leaves the item where it was.
        // NOLINTBEGIN(bugprone-use-after-move, clang-analyzer-cplusplus.Move)
        EXPECT_FALSE(queue.push(std::move(refused)));
        EXPECT_FALSE(queue.insert(std::move(refused)));
        EXPECT_EQ(refused.get(), address);
        // NOLINTEND(bugprone-use-after-move, clang-analyzer-cplusplus.Move)
        EXPECT_EQ(Derived::live, 3);
        std::unique_ptr<Base> head = taken.pop();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->rank(), 1);
    }
    EXPECT_EQ(Derived::live, 0) << "deleted as Derived";
    EXPECT_EQ(Base::live, 0);
}

// ---- Operations beyond the C interface's own -----------------------------

// front lends the head item, the one pop would take, and is null whenever
// there is none: empty, emptied, or a null queue.
TEST_F(FacadeTest, FrontLendsTheHeadOrNull) {
    TrackedQueue queue;
    EXPECT_EQ(queue.front(), nullptr);
    ASSERT_TRUE(queue.insert(tracked(3)));
    ASSERT_TRUE(queue.insert(tracked(8)));
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front(), &*queue.begin());
    EXPECT_EQ(queue.front()->value, 8);
    EXPECT_TRUE(holds(queue, {8, 3})) << "front takes nothing";
    queue.pop().reset();
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front()->value, 3);
    queue.pop().reset();
    EXPECT_EQ(queue.front(), nullptr);
    TrackedQueue taken(std::move(queue));
    // NOLINTNEXTLINE(bugprone-use-after-move, clang-analyzer-cplusplus.Move): a null queue
    EXPECT_EQ(queue.front(), nullptr);
}

// new(std::nothrow) that a test can make fail, through the class's own
// allocation functions, which the facade's new(std::nothrow) calls.
struct Scarce {
    static bool fail_next;
    static void* operator new(std::size_t size) {
        return ::operator new(size);
    }
    static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
        if (fail_next) {
            fail_next = false;
            return nullptr;
        }
        return ::operator new(size, tag);
    }
    static void operator delete(void* block) noexcept {
        ::operator delete(block);
    }
    static void operator delete(void* block, const std::nothrow_t& tag) noexcept {
        ::operator delete(block, tag);
    }
};
bool Scarce::fail_next = false;

struct ScarceItem : Scarce {
    int value;
    explicit ScarceItem(int initial) : value(initial) {}
    bool operator<(const ScarceItem& other) const {
        return value < other.value;
    }
};

// emplace makes the item in place; when the queue refuses it, or there is
// no memory for it, the result is false and nothing is left behind (the
// live count and the leak checker show it).
TEST_F(FacadeTest, EmplaceReportsRefusalAndNeverLeaks) {
    TrackedQueue queue;
    EXPECT_TRUE(queue.emplace_insert(3));
    EXPECT_TRUE(queue.emplace_insert(7));
    EXPECT_TRUE(queue.emplace_push(1));
    EXPECT_TRUE(holds(queue, {7, 3, 1}));
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "emplace_insert" : "emplace_push");
        fail_alloc_at(1);  // the node: the item comes from operator new
        EXPECT_FALSE(insert ? queue.emplace_insert(5) : queue.emplace_push(5));
        EXPECT_EQ(fail_alloc_failures(), 1);
        fail_alloc_reset();
        EXPECT_TRUE(holds(queue, {7, 3, 1})) << "the refused item is deleted";
    }
    TrackedQueue taken(std::move(queue));
    // NOLINTNEXTLINE(bugprone-use-after-move, clang-analyzer-cplusplus.Move): a null queue
    EXPECT_FALSE(queue.emplace_push(2));
    EXPECT_TRUE(holds(taken, {7, 3, 1}));

    ordered_queue::queue<Task, UrgentFirst> tasks;
    EXPECT_TRUE(tasks.emplace_insert(2, "an aggregate, made by braces"));
    ASSERT_NE(tasks.front(), nullptr);
    EXPECT_EQ(tasks.front()->name, "an aggregate, made by braces");

    ordered_queue::queue<ScarceItem> scarce;
    Scarce::fail_next = true;
    EXPECT_FALSE(scarce.emplace_insert(4)) << "no memory for the item";
    EXPECT_TRUE(scarce.empty());
    EXPECT_TRUE(scarce.emplace_insert(4));
    EXPECT_EQ(scarce.size(), 1U);
}

// find and contains look for an item that ranks equal to the probe, as
// erase would delete it: by the Rank, not by operator==, and the first such
// item from the head (the newest of equal inserted ones).
TEST_F(FacadeTest, FindLooksForAnItemThatRanksEqual) {
    ordered_queue::queue<Task, UrgentFirst> tasks;
    for (const Task& task : {Task{2, "older"}, Task{1, "urgent"}, Task{2, "newer"}}) {
        ASSERT_TRUE(tasks.insert(std::make_unique<Task>(task)));
    }
    const auto found = tasks.find(Task{2, "any name"});
    ASSERT_TRUE(found != tasks.end());
    EXPECT_EQ(found->name, "newer");
    EXPECT_TRUE(tasks.find(*tasks.begin()) == tasks.begin()) << "a queued probe";
    EXPECT_TRUE(tasks.contains(Task{1, ""}));
    EXPECT_FALSE(tasks.contains(Task{3, ""}));
    EXPECT_TRUE(tasks.find(Task{3, ""}) == tasks.end());
    EXPECT_EQ(tasks.size(), 3U) << "looking changes nothing";

    TrackedQueue empty;
    EXPECT_FALSE(empty.contains(Tracked(1)));
    TrackedQueue moved_from;
    TrackedQueue taken(std::move(moved_from));
    // NOLINTNEXTLINE(bugprone-use-after-move, clang-analyzer-cplusplus.Move): a null queue
    EXPECT_TRUE(moved_from.find(Tracked(1)) == moved_from.end());
}

// Member and free swap exchange the queues with their items; the free one
// is found as the standard library's habit (using std::swap) expects.
TEST_F(FacadeTest, SwapExchangesTheQueues) {
    TrackedQueue first;
    TrackedQueue second;
    ASSERT_TRUE(first.emplace_push(1));
    ASSERT_TRUE(first.emplace_push(2));
    ASSERT_TRUE(second.emplace_push(9));
    first.swap(second);
    EXPECT_EQ(values_of(first), (std::vector<int>{9}));
    EXPECT_EQ(values_of(second), (std::vector<int>{1, 2}));
    using std::swap;
    swap(first, second);
    EXPECT_EQ(values_of(first), (std::vector<int>{1, 2}));
    EXPECT_EQ(values_of(second), (std::vector<int>{9}));
    TrackedQueue null_queue(TrackedQueue{});
    TrackedQueue taken(std::move(null_queue));
    // NOLINTBEGIN(bugprone-use-after-move, clang-analyzer-cplusplus.Move): a null queue
    swap(first, null_queue);
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(values_of(null_queue), (std::vector<int>{1, 2}));
    // NOLINTEND(bugprone-use-after-move, clang-analyzer-cplusplus.Move)
}

// ---- Ranks with state -----------------------------------------------------

// Nearer a target chosen at run time ranks ahead. The instances count, so
// that the kept copy is shown to be deleted once, with its queue.
struct NearerFirst {
    static int live;
    int target;
    explicit NearerFirst(int chosen) : target(chosen) {
        ++live;
    }
    NearerFirst(const NearerFirst& other) : target(other.target) {
        ++live;
    }
    NearerFirst(NearerFirst&& other) noexcept : target(other.target) {
        ++live;
    }
    NearerFirst& operator=(const NearerFirst&) = delete;
    NearerFirst& operator=(NearerFirst&&) = delete;
    ~NearerFirst() {
        --live;
    }
    std::int32_t operator()(const Tracked& first, const Tracked& second) const {
        return std::abs(second.value - target) - std::abs(first.value - target);
    }
};
int NearerFirst::live = 0;

using NearQueue = ordered_queue::queue<Tracked, NearerFirst>;

// The rank object travels with its queue through moves and swaps (the C
// queue holds its address, which a dangling copy would turn into a use
// after free under the sanitizers), and each queue keeps its own.
TEST_F(FacadeTest, StatefulRanksStayWithTheirQueue) {
    NearerFirst::live = 0;
    {
        NearQueue near_five{NearerFirst(5)};
        ASSERT_TRUE(near_five.valid());
        for (int value : {1, 9, 4, 6, 5}) {
            ASSERT_TRUE(near_five.emplace_insert(value));
        }
        EXPECT_TRUE(holds(near_five, {5, 6, 4, 9, 1})) << "by distance to 5, ties newest first";

        NearQueue moved(std::move(near_five));
        ASSERT_TRUE(moved.emplace_insert(7));
        EXPECT_TRUE(holds(moved, {5, 6, 4, 7, 9, 1}));

        NearQueue near_zero{NearerFirst(0)};
        ASSERT_TRUE(near_zero.emplace_insert(3));
        moved.swap(near_zero);
        ASSERT_TRUE(moved.emplace_insert(-1));
        ASSERT_TRUE(near_zero.emplace_insert(3));
        EXPECT_EQ(values_of(moved), (std::vector<int>{-1, 3})) << "nearer 0 first";
        EXPECT_EQ(values_of(near_zero), (std::vector<int>{5, 6, 4, 3, 7, 9, 1}));

        EXPECT_TRUE(near_zero.contains(Tracked(7))) << "3 and 7 are 2 from 5";
        EXPECT_TRUE(near_zero.erase(Tracked(7)));
        EXPECT_EQ(values_of(near_zero), (std::vector<int>{5, 6, 4, 9, 1}));

        near_zero = std::move(moved);
        ASSERT_TRUE(near_zero.emplace_insert(1));
        EXPECT_EQ(values_of(near_zero), (std::vector<int>{1, -1, 3})) << "the rank came along";
        EXPECT_EQ(NearerFirst::live, 1) << "one rank kept, for the one queue left";
    }
    EXPECT_EQ(NearerFirst::live, 0);
}

// A lambda with captures ranks through its captures, and in C++17 so does
// one without any; both are handed to the constructor.
TEST_F(FacadeTest, LambdasRankThroughTheConstructor) {
    int modulus = 3;  // not a constant: the lambda must capture it
    auto by_remainder = [modulus](const Tracked& first, const Tracked& second) {
        return second.value % modulus - first.value % modulus;
    };
    ordered_queue::queue<Tracked, decltype(by_remainder)> remainders(by_remainder);
    auto smaller_first = [](const Tracked& first, const Tracked& second) {
        return second.value < first.value;
    };
    ordered_queue::queue<Tracked, decltype(smaller_first)> ascending(smaller_first);
    for (int value : {5, 3, 7, 4}) {
        ASSERT_TRUE(remainders.emplace_insert(value));
        ASSERT_TRUE(ascending.emplace_insert(value));
    }
    EXPECT_EQ(values_of(remainders), (std::vector<int>{3, 4, 7, 5})) << "remainders 0, 1, 1, 2";
    EXPECT_EQ(values_of(ascending), (std::vector<int>{3, 4, 5, 7}));
    EXPECT_TRUE(remainders.erase(Tracked(1)));
    EXPECT_EQ(values_of(remainders), (std::vector<int>{3, 5}));
}

// The kept rank needs memory of its own: without it, as without memory for
// the C record, the facade is a null queue, and nothing leaks.
struct ScarceRank : Scarce {
    int direction;
    explicit ScarceRank(int chosen) : direction(chosen) {}
    std::int32_t operator()(const ScarceItem& first, const ScarceItem& second) const {
        return direction * (first.value - second.value);
    }
};

TEST_F(FacadeTest, StatefulRankWithoutMemoryLeavesANullQueue) {
    for (const bool rank_fails : {false, true}) {
        SCOPED_TRACE(rank_fails ? "no memory for the rank" : "no memory for the record");
        if (rank_fails) {
            Scarce::fail_next = true;
        } else {
            fail_alloc_at(1);
        }
        ordered_queue::queue<ScarceItem, ScarceRank> queue{ScarceRank(1)};
        fail_alloc_reset();
        EXPECT_FALSE(Scarce::fail_next) << "the rank was never allocated";
        Scarce::fail_next = false;
        EXPECT_FALSE(queue.valid());
        EXPECT_FALSE(queue.emplace_insert(1));
        EXPECT_FALSE(queue.contains(ScarceItem(1)));
        EXPECT_EQ(queue.front(), nullptr);
    }
}

static_assert(sizeof(NearQueue) == 2 * sizeof(void*), "the record and the kept rank");

// ---- Random operations against a reference model --------------------------

enum FacadeOp {
    OP_PUSH,
    OP_INSERT,
    OP_EMPLACE,
    OP_POP,
    OP_ERASE,
    OP_FRONT,
    OP_FIND,
    OP_SWAP,
    OP_CLEAR,
    OP_REFUSED
};

FacadeOp model_draw_op(std::mt19937& random) {
    const std::uint32_t roll = random() % 100;
    struct OpOdds {
        std::uint32_t below;
        FacadeOp op;
    };
    constexpr OpOdds kOdds[] = {
        {20, OP_PUSH},  {45, OP_INSERT}, {60, OP_EMPLACE}, {70, OP_POP},     {80, OP_ERASE},
        {85, OP_FRONT}, {90, OP_FIND},   {93, OP_SWAP},    {98, OP_REFUSED},
    };
    for (const OpOdds& odds : kOdds) {
        if (roll < odds.below) {
            return odds.op;
        }
    }
    return OP_CLEAR;
}

// Greater first, the rank of the queues under test, as the model of
// tests/support/ordered_model.h takes it.
std::int32_t model_rank(const void* queued, const void* offered) {
    const int first = static_cast<const Tracked*>(queued)->value;
    const int second = static_cast<const Tracked*>(offered)->value;
    return first > second ? 1 : (first < second ? -1 : 0);
}

// The items that iteration lends, head to tail.
template <typename FacadeQueue>
std::vector<const void*> items_of(const FacadeQueue& queue) {
    std::vector<const void*> items;
    for (const Tracked& item : queue) {
        items.push_back(&item);
    }
    return items;
}

std::vector<int> model_values(const OrderedModel& model) {
    std::vector<int> values;
    for (const void* item : model.items) {
        values.push_back(static_cast<const Tracked*>(item)->value);
    }
    return values;
}

// The queue holds the model's very items in its order, and as many live
// items as that (holds).
template <typename FacadeQueue>
::testing::AssertionResult matches_model(const FacadeQueue& queue, const OrderedModel& model) {
    ::testing::AssertionResult values = holds(queue, model_values(model));
    if (!values) {
        return values;
    }
    if (items_of(queue) != model.items) {
        return ::testing::AssertionFailure() << "the queue holds other items of the same values";
    }
    return ::testing::AssertionSuccess();
}

// An item made in place is the one that the queue holds where the model
// puts it, at the tail for a push.
template <typename FacadeQueue>
const void* model_made_item(const FacadeQueue& queue, std::size_t position) {
    const std::vector<const void*> items = items_of(queue);
    return position < items.size() ? items[position] : nullptr;
}

// Applies one operation to the queue and the model and checks its result;
// the caller checks the contents afterwards. `make` gives another queue of
// the same kind, for swaps.
template <typename FacadeQueue, typename Make>
void model_step(FacadeQueue& queue, OrderedModel& model, FacadeOp op, int value, Make make) {
    switch (op) {
        case OP_PUSH: {
            auto item = tracked(value);
            const void* pointer = item.get();
            EXPECT_TRUE(queue.push(std::move(item)));
            ordered_model_push(model, pointer);
            break;
        }
        case OP_INSERT: {
            auto item = tracked(value);
            const void* pointer = item.get();
            const OrderedModelPlace place = ordered_model_place(model, pointer, model_rank);
            EXPECT_TRUE(queue.insert(std::move(item)));
            ordered_model_insert(model, pointer, place);
            break;
        }
        case OP_EMPLACE:
            if (value % 2 == 0) {
                EXPECT_TRUE(queue.emplace_push(value));
                ordered_model_push(model, model_made_item(queue, ordered_model_size(model)));
            } else {
                const Tracked probe(value);
                const OrderedModelPlace place = ordered_model_place(model, &probe, model_rank);
                EXPECT_TRUE(queue.emplace_insert(value));
                ordered_model_insert(model, model_made_item(queue, place.position), place);
            }
            break;
        case OP_POP: {
            std::unique_ptr<Tracked> head = queue.pop();
            EXPECT_EQ(head.get(), ordered_model_pop(model));
            break;
        }
        case OP_ERASE: {
            const Tracked probe(value);
            const bool removed = !ordered_model_erase(model, &probe, model_rank).empty();
            EXPECT_EQ(queue.erase(probe), removed);
            break;
        }
        case OP_FRONT:
            EXPECT_EQ(queue.front(), model.items.empty() ? nullptr : model.items.front());
            break;
        case OP_FIND: {
            const Tracked probe(value);
            const std::size_t expected = ordered_model_find(model, &probe, model_rank);
            const auto found = queue.find(probe);
            EXPECT_EQ(std::distance(queue.begin(), found), static_cast<std::ptrdiff_t>(expected));
            EXPECT_EQ(queue.contains(probe), expected != ordered_model_size(model));
            break;
        }
        case OP_SWAP: {
            // Out to a queue holding one item, and back.
            FacadeQueue other = make();
            ASSERT_TRUE(other.emplace_push(value));
            swap(queue, other);
            EXPECT_EQ(values_of(queue), std::vector<int>{value});
            EXPECT_EQ(items_of(other), model.items);
            queue.swap(other);
            break;
        }
        case OP_CLEAR:
            queue.clear();
            ordered_model_clear(model);
            break;
        case OP_REFUSED: {
            auto item = tracked(value);
            fail_alloc_at(1);
            EXPECT_FALSE(value % 2 == 0 ? queue.push(std::move(item))
                                        : queue.insert(std::move(item)));
            fail_alloc_reset();
            EXPECT_NE(item, nullptr);
            break;
        }
    }
}

// Greater first, as the model ranks, but through a rank with state: the
// direction, chosen at run time.
struct Directed {
    int direction;
    std::int32_t operator()(const Tracked& first, const Tracked& second) const {
        return direction * ((second < first) ? 1 : (first < second ? -1 : 0));
    }
};

struct FacadeModelTest : ::testing::TestWithParam<std::uint32_t> {
    void SetUp() override {
        fail_alloc_reset();
        Tracked::live = 0;
    }
    void TearDown() override {
        fail_alloc_reset();
        EXPECT_EQ(Tracked::live, 0);
    }

    // Drives one queue, made by `make`, against the model.
    template <typename Make>
    void run_model(Make make) {
        const std::uint32_t seed = GetParam();
        std::mt19937 random(seed);
        OrderedModel model;
        auto queue = make();
        ASSERT_TRUE(queue.valid());
        for (int index = 0; index < MODEL_STEPS && !HasFailure(); ++index) {
            const FacadeOp op = model_draw_op(random);
            const int value = static_cast<int>(random() % 10);  // ties and matches are frequent
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(index));
            model_step(queue, model, op, value, make);
            EXPECT_TRUE(matches_model(queue, model));
        }
    }

    static constexpr int MODEL_STEPS = 3000;
};

TEST_P(FacadeModelTest, RandomOperationsMatchModel) {
    {
        SCOPED_TRACE("stateless rank");
        run_model([] { return TrackedQueue(); });
    }
    {
        SCOPED_TRACE("rank with state");
        run_model([] { return ordered_queue::queue<Tracked, Directed>(Directed{1}); });
    }
}

INSTANTIATE_TEST_SUITE_P(OrderedQueueFacade, FacadeModelTest, ::testing::Values(1U, 7U, 20240601U),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

}  // namespace
