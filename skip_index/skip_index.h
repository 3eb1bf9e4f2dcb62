// skip_index: the index that gives both queue libraries an ordered insert in
// O(log n) expected while each queue stays a singly linked list with O(1)
// push and pop. Internal to the libraries; never installed.
//
// The list is the bottom level of a skip list; the upper levels link only
// nodes that came by insert (head on the left; o: pushed, I: inserted,
// i: inserted before any pushed node was queued, h: inserted while the
// list was short, both of height 1):
//
//   level 1             I ----------------------> I
//   level 0             I ----------> I -> I ---> I
//   list      h -> i -> I -> o -> o -> I -> I -> o -> I -> o
//
// A node inserted into a list of kSkipIndexShortList nodes or more draws its
// height, at most kSkipIndexHeights; its upper links follow its own fields
// in the same allocation. While no pushed node is queued (holds_pushed is
// false) it is a plain skip list: heights from 1, a quarter of them 2 or
// more. From a push (or skip_index_drop) until the list is empty every new
// node draws 2 or more, so that each inserted node behind a pushed one is
// on upper level 0: the nodes of height 1 that came by insert into a long
// list are all in front of every pushed node, and a walk of the bottom
// level from the last node that the descent passed meets no pushed node
// outside the new node's own gap, but for the fewer than 16 pushed nodes
// ahead of one inserted while the list was short. A pushed node has
// height 1. No node stores its height: a node is on an upper level when
// the link being followed there leads to it. An insert descends the upper
// levels, recording on each the link to patch (update[]), walks the
// bottom level from the last node passed, asking every node up to the
// first that does not rank ahead (a few inserted nodes of height 1 and the
// pushed ones between the new node's inserted neighbours), and splices the
// node in.
//
// The rules, for a consistent comparison installed before the inserted
// nodes came (tests/support/skip_check.h):
//   - the inserted nodes run in rank order, and a pushed node ranks ahead
//     of every inserted node behind it, so the descent finds the place that
//     a walk from the head gives (skip_check_index);
//   - each upper level in use is a sublist of the level below, in its
//     order, ends at its level_tails entry, and holds only inserted nodes;
//     levels counts them, and level_heads[0] is null exactly when it is 0
//     (skip_check_index);
//   - an inserted node is on exactly the upper levels below its height
//     (skip_check_inserted_node);
//   - tail_inserted says that an insert appended the tail and it has stayed
//     the tail since: then an item that ranks behind the tail ranks behind
//     every item, and one comparison settles an append (skip_check_index);
//   - holds_pushed is set while a pushed node is queued, so that the nodes
//     inserted behind it are on upper level 0 (skip_check_index).
// A node that stopped the descent on one level bounds the levels below, so
// no node is asked twice. Whatever the comparison answers, the new node
// lands between its neighbours on every level, so an inconsistent one gets
// another place but never a broken list. Installing another comparison
// voids all of this: skip_index_drop makes every queued node count as
// pushed, in O(1), and inserts rebuild the index.
//
// A record is a struct with the members
//     Node* head; Node* tail;   the list; null when it is empty
//     int32_t count;            nodes in the list
//     bool tail_inserted;       an insert appended the tail, under this comparison,
//                               and it has stayed the tail since
//     bool holds_pushed;        a node that counts as pushed may be queued; false
//                               when the list is empty (any value is sound: it
//                               only chooses how heights are drawn)
//     int32_t levels;           upper levels that hold nodes, 0 to kSkipIndexUpperLevels
//     uint64_t level_state;     the height generator's state
//     Node* level_heads[kSkipIndexUpperLevels];  first node of each upper level
//     Node* level_tails[kSkipIndexUpperLevels];  last node of each upper level
// and a Node has a member `Node* next`, its bottom link. Upper level 0 is
// the one right above the list; level_heads[0] is null exactly when
// `levels` is 0, and the entries from `levels` on are otherwise stale and
// never read. A zeroed record is an empty list, and its level_state of 0 is
// seeded at the first draw (skip_index_seed).
#ifndef SKIP_INDEX_SKIP_INDEX_H
#define SKIP_INDEX_SKIP_INDEX_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__linux__)
#include <sys/auxv.h>
#endif
#if !defined(SKIP_INDEX_HAVE_GETRANDOM) && defined(__has_include)
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define SKIP_INDEX_HAVE_GETRANDOM 1
#endif
#endif

// Heights run from 1 to 16: a list of INT32_MAX nodes, the most a queue
// holds, reaches about log4(2^31) = 15.5 levels, so a taller node would
// bring nothing.
constexpr int kSkipIndexHeights = 16;
constexpr int kSkipIndexUpperLevels = kSkipIndexHeights - 1;

// splitmix64: from any state, a zeroed one too, it goes on drawing well
// (xorshift would stay at 0), and it needs only the 64 bits in the record.
constexpr std::uint64_t kSkipIndexGamma = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kSkipIndexMix1 = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kSkipIndexMix2 = 0x94D049BB133111EBULL;

static inline std::uint64_t skip_index_mix(std::uint64_t bits) {
    bits = (bits ^ (bits >> 30U)) * kSkipIndexMix1;
    bits = (bits ^ (bits >> 27U)) * kSkipIndexMix2;
    return bits ^ (bits >> 31U);
}

static inline std::uint64_t skip_index_next_random(std::uint64_t* state) {
    *state += kSkipIndexGamma;
    return skip_index_mix(*state);
}

// The height of a node inserted into a long list, from 1 to
// kSkipIndexHeights, when no pushed node is queued: each pair of zero bits
// at the bottom of the draw, a chance of 1/4, adds a level.
static inline int skip_index_draw_height(std::uint64_t* state) {
    constexpr std::uint64_t kCap = std::uint64_t{1} << (2 * kSkipIndexUpperLevels);
    return 1 + __builtin_ctzll(skip_index_next_random(state) | kCap) / 2;
}

// The height of a node inserted into a long list that may hold pushed
// nodes, from 2 to kSkipIndexHeights: every such node is on upper level 0,
// so that a descent ends at the new node's inserted neighbour and never
// walks the pushed nodes of another gap. 27/32 of them stay at 2, so that
// a node of three pointers or more (48 bytes in glibc's chunks, against 32
// for two) is rarer than one in six and an inserted node costs at most
// 1.09 times a pushed one; above 3, each pair of zero bits adds a level,
// as in skip_index_draw_height.
static inline int skip_index_draw_height_among_pushed(std::uint64_t* state) {
    constexpr std::uint64_t kCap = std::uint64_t{1} << (2 * (kSkipIndexUpperLevels - 2));
    const std::uint64_t bits = skip_index_next_random(state);
    if ((bits & 31U) >= 5U) {
        return 2;
    }
    return 3 + __builtin_ctzll((bits >> 5U) | kCap) / 2;
}

// The first state of a record: 64 bits that no input to the process can
// know, the kernel's 16 random bytes handed to every new process
// (AT_RANDOM), read without a system call; else getrandom; else, where
// neither exists, the address of this function, which differs between runs
// only where the system lays programs out at random; each mixed with the
// record's address, so that every queue draws its own heights. The C
// library keeps the stack guard and the pointer guard in those 16 bytes,
// so they are folded into one mixed word: the heights can tell nothing of
// either half. Built with SKIP_INDEX_REPRODUCIBLE (the CMake option
// QUEUE_REPRODUCIBLE_HEIGHTS), it is 0: a zeroed record then draws the
// same heights in every run.
static inline std::uint64_t skip_index_secret() {
    std::uint64_t halves[2] = {0, 0};
#if defined(__linux__)
    // getauxval hands the bytes' address over as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto* random = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM));
    if (random != nullptr) {
        std::memcpy(halves, random, sizeof halves);
        return skip_index_mix(halves[0]) ^ skip_index_mix(halves[1] + kSkipIndexGamma);
    }
#endif
#if defined(SKIP_INDEX_HAVE_GETRANDOM)
    if (getrandom(halves, sizeof halves[0], GRND_NONBLOCK) ==
        static_cast<ssize_t>(sizeof halves[0])) {
        return halves[0];
    }
#endif
    return skip_index_mix(reinterpret_cast<std::uintptr_t>(&skip_index_secret));
}

template <typename Record>
static std::uint64_t skip_index_seed(const Record* record) {
#if defined(SKIP_INDEX_REPRODUCIBLE) && SKIP_INDEX_REPRODUCIBLE
    static_cast<void>(record);
    return 0;
#else
    return skip_index_secret() ^
           skip_index_mix(reinterpret_cast<std::uintptr_t>(record) + kSkipIndexGamma);
#endif
}

// A list shorter than this takes no index: a node inserted there gets
// height 1 and draws nothing. A walk there asks at most 15 nodes; the index
// would save a few of them, at the cost of a draw and a bigger node for
// every insert and of its upkeep in every pop and erase, which short
// queues mostly see. At most this many nodes of height 1 that came by
// insert are ever queued, so they add a constant to the cost of an insert.
constexpr std::int32_t kSkipIndexShortList = 16;

// The height of a node to be inserted now. A state of 0, a zeroed record's,
// is seeded first (skip_index_seed); any other is used as given.
template <typename Record>
static int skip_index_next_height(const Record* record, std::uint64_t* state) {
    if (record->count < kSkipIndexShortList) {
        return 1;
    }
    if (*state == 0) {
        *state = skip_index_seed(record);
    }
    return record->holds_pushed ? skip_index_draw_height_among_pushed(state)
                                : skip_index_draw_height(state);
}

// The upper links of a node, right behind its own fields.
template <typename Node>
static Node** skip_index_links(Node* node) {
    return reinterpret_cast<Node**>(node + 1);
}

template <typename Node>
static Node* const* skip_index_links(const Node* node) {
    return reinterpret_cast<Node* const*>(node + 1);
}

// The bytes of a node of that height.
template <typename Node>
static constexpr std::size_t skip_index_node_size(int height) {
    return sizeof(Node) + static_cast<std::size_t>(height - 1) * sizeof(Node*);
}

template <typename Record>
using SkipIndexNode = std::remove_pointer_t<decltype(Record::head)>;

// The work on the upper levels is kept out of line, so that push, pop,
// insert and erase stay small where they are inlined: a short list has no
// upper level, and in a long one the walks cost more than the calls.
#define SKIP_INDEX_OUT_OF_LINE __attribute__((noinline))

// On each upper level below a new node's height, the link that is to lead
// to it: a link of the last node passed there, or the record's head of the
// level.
template <typename Node>
using SkipIndexUpdate = Node** [kSkipIndexUpperLevels];

// Appends a node of height 1 whose rank nobody knows.
template <typename Record>
static void skip_index_push(Record* record, SkipIndexNode<Record>* node) {
    node->next = nullptr;
    if (record->tail == nullptr) {
        record->head = node;
    } else {
        record->tail->next = node;
    }
    record->tail = node;
    record->count += 1;
    record->tail_inserted = false;
    record->holds_pushed = true;
}

// The update of a node that goes behind the tail: the last node of each
// upper level in use.
template <typename Record>
static SKIP_INDEX_OUT_OF_LINE void skip_index_update_at_tails(
    Record* record, int links, SkipIndexUpdate<SkipIndexNode<Record>>& update) {
    for (int level = 0; level < links && level < record->levels; ++level) {
        update[level] = &skip_index_links(record->level_tails[level])[level];
    }
}

// The descent of an insert over the upper levels in use. On each level the
// walk goes from the last node passed so far up to the first node that does
// not rank ahead, which bounds the levels below (*bound); below the new
// node's height the link that led there goes into update. Gives the last
// node passed, null when none was (the place before the head).
template <typename Record, typename Ahead>
static SKIP_INDEX_OUT_OF_LINE SkipIndexNode<Record>* skip_index_descend(
    Record* record, int links, SkipIndexUpdate<SkipIndexNode<Record>>& update,
    SkipIndexNode<Record>** bound, Ahead& ahead) {
    using Node = SkipIndexNode<Record>;
    Node* passed = nullptr;
    for (int level = record->levels - 1; level >= 0; --level) {
        Node** link = passed != nullptr ? &skip_index_links(passed)[level]
                                        : &record->level_heads[level];
        Node* next = *link;
        while (next != nullptr && next != *bound) {
            // In a long list every step is a cache miss; the two nodes that
            // can come next, on this level and below, load while the
            // comparison runs. A prefetch of null is a no-op. Below level 0
            // the walk mostly ends where the descent did.
            Node* const* up = skip_index_links(next);
            __builtin_prefetch(up[level]);
            if (level > 0) {
                __builtin_prefetch(up[level - 1]);
            }
            if (!ahead(next)) {
                break;
            }
            passed = next;
            link = &skip_index_links(next)[level];
            next = *link;
        }
        if (next != nullptr) {
            *bound = next;
        }
        if (level < links) {
            update[level] = link;
        }
    }
    return passed;
}

// Links the node into its upper levels at the links of update. A level
// that it is the first to reach starts at it: the record's stale head there
// is written, never read.
template <typename Record>
static void skip_index_splice(Record* record, SkipIndexNode<Record>* node, int links,
                              SkipIndexUpdate<SkipIndexNode<Record>>& update) {
    using Node = SkipIndexNode<Record>;
    for (int level = 0; level < links; ++level) {
        Node* next = nullptr;
        if (level < record->levels) {
            next = *update[level];
            *update[level] = node;
        } else {
            record->level_heads[level] = node;
        }
        skip_index_links(node)[level] = next;
        if (next == nullptr) {
            record->level_tails[level] = node;
        }
    }
    if (links > record->levels) {
        record->levels = links;
    }
}

// Links the node in front of the first node, from the head, for which
// ahead(queued node) is false, or at the tail when there is none, and on
// its upper levels between the nodes that surround it there. ahead is not
// called when the list is empty, and at most once per queued node.
template <typename Record, typename Ahead>
static void skip_index_insert(Record* record, SkipIndexNode<Record>* node, int height,
                              Ahead ahead) {
    using Node = SkipIndexNode<Record>;
    const int links = height - 1;
    SkipIndexUpdate<Node> update;
    // A node known not to rank ahead: no walk goes past it, nor asks it.
    Node* bound = nullptr;
    Node* passed = nullptr;
    if (record->tail_inserted && ahead(record->tail)) {
        passed = record->tail;
        if (links > 0) {
            skip_index_update_at_tails(record, links, update);
        }
    } else {
        if (record->tail_inserted) {
            bound = record->tail;
        }
        if (record->levels > 0) {
            passed = skip_index_descend(record, links, update, &bound, ahead);
        }
    }
    // The bottom walk reaches the bound, when there is one, before the end.
    Node** link = passed != nullptr ? &passed->next : &record->head;
    Node* current = *link;
    while (current != bound && ahead(current)) {
        link = &current->next;
        current = *link;
    }
    node->next = current;
    *link = node;
    if (current == nullptr) {
        record->tail = node;
        record->tail_inserted = true;
    }
    record->count += 1;
    if (links > 0) {
        skip_index_splice(record, node, links, update);
    }
}

// Takes the head node, which the list has left, off the levels above upper
// level 0 that it is first on.
template <typename Record>
static SKIP_INDEX_OUT_OF_LINE void skip_index_pop_upper(Record* record,
                                                        SkipIndexNode<Record>* node) {
    using Node = SkipIndexNode<Record>;
    for (int level = 1; level < record->levels && record->level_heads[level] == node; ++level) {
        Node* next = skip_index_links(node)[level];
        record->level_heads[level] = next;
        if (next == nullptr) {
            // The levels are nested: every one above held this node alone.
            record->levels = level;
            return;
        }
    }
}

// Unlinks the head node from every level and returns it; the list must not
// be empty. The head is the first node of each upper level it is on.
template <typename Record>
static SkipIndexNode<Record>* skip_index_pop(Record* record) {
    using Node = SkipIndexNode<Record>;
    Node* node = record->head;
    record->head = node->next;
    record->count -= 1;
    if (record->head == nullptr) {
        record->tail = nullptr;
        record->tail_inserted = false;
        record->holds_pushed = false;
    }
    // Upper level 0 holds every node inserted into a long list among
    // pushed ones, and a quarter of the others, so it is kept inline; a
    // quarter or fewer of those go higher.
    if (record->level_heads[0] == node) {
        Node* next = skip_index_links(node)[0];
        record->level_heads[0] = next;
        if (next == nullptr) {
            // The levels are nested: every one above held this node alone.
            record->levels = 0;
        } else if (record->levels > 1 && record->level_heads[1] == node) {
            skip_index_pop_upper(record, node);
        }
    }
    return node;
}

// Where an erase stands on each upper level in use above level 0: the link
// that leads to the next node there, and the last node kept.
template <typename Node>
struct SkipIndexEraseLevels {
    Node** link[kSkipIndexUpperLevels];
    Node* kept[kSkipIndexUpperLevels];
};

// Takes the erase past a node on the levels above upper level 0 that it is
// on, unlinking it there when it goes. Out of line: a quarter of the nodes
// on level 0 reach them.
template <typename Record>
static SKIP_INDEX_OUT_OF_LINE void skip_index_erase_upper(
    Record* record, SkipIndexEraseLevels<SkipIndexNode<Record>>* levels, int in_use,
    SkipIndexNode<Record>* node, bool removed) {
    using Node = SkipIndexNode<Record>;
    for (int level = 1; level < in_use && *levels->link[level] == node; ++level) {
        Node** up = &skip_index_links(node)[level];
        if (removed) {
            *levels->link[level] = *up;
            if (*up == nullptr) {
                record->level_tails[level] = levels->kept[level];
            }
        } else {
            levels->link[level] = up;
            levels->kept[level] = node;
        }
    }
}

// Where an erase stands on upper level 0, which holds every node inserted
// into a long list among pushed ones and so is kept at hand rather than in
// SkipIndexEraseLevels: the next node there (indexed) and on level 1
// (indexed_high), null when there is none; the link that leads to the next
// node there; the last node kept there. Only a node on level 0 can be on
// any upper level, so the walk runs plainly up to `indexed`.
template <typename Node>
struct SkipIndexEraseZero {
    Node* indexed;
    Node* indexed_high;
    Node** link;
    Node* kept;
};

// Takes the erase past `node`, the next node on upper level 0, on every
// upper level that it is on, unlinking it there when it goes.
template <typename Record>
static inline __attribute__((always_inline)) void skip_index_erase_indexed(
    Record* record, SkipIndexEraseLevels<SkipIndexNode<Record>>* levels, int in_use,
    SkipIndexEraseZero<SkipIndexNode<Record>>* zero, SkipIndexNode<Record>* node, bool removed) {
    using Node = SkipIndexNode<Record>;
    if (node == zero->indexed_high) {
        skip_index_erase_upper(record, levels, in_use, node, removed);
        zero->indexed_high = *levels->link[1];
    }
    Node** up = &skip_index_links(node)[0];
    zero->indexed = *up;
    if (removed) {
        *zero->link = zero->indexed;
        if (zero->indexed == nullptr) {
            record->level_tails[0] = zero->kept;
        }
    } else {
        zero->link = up;
        zero->kept = node;
    }
}

// Unlinks, in one pass from the head, every node for which matches(node)
// is true, asking each node once and in order, and returns them chained
// through `next` in that order (null when none matched). Their items are
// still in them: the caller releases them after the walk.
template <typename Record, typename Matches>
static SkipIndexNode<Record>* skip_index_erase(Record* record, Matches matches) {
    using Node = SkipIndexNode<Record>;
    // The upper levels in use when the walk starts; the count stays as it
    // is until the walk ends.
    const int in_use = record->levels;
    SkipIndexEraseLevels<Node> levels;
    for (int level = 1; level < in_use; ++level) {
        levels.link[level] = &record->level_heads[level];
        levels.kept[level] = nullptr;
    }
    Node* removed = nullptr;
    Node** removed_end = &removed;
    Node** link = &record->head;
    Node* kept = nullptr;
    // Unlinks a matching node from the list, or keeps it.
    auto pass = [&](Node* current, Node* next, bool match) {
        if (match) {
            *link = next;
            *removed_end = current;
            removed_end = &current->next;
            record->count -= 1;
        } else {
            kept = current;
            link = &current->next;
        }
    };
    Node* current = record->head;
    // Runs the walk plainly up to `stop`, one test a node.
    auto walk_to = [&](const Node* stop) {
        while (current != stop) {
            Node* next = current->next;
            pass(current, next, matches(current));
            current = next;
        }
    };
    if (in_use == 0) {
        walk_to(nullptr);
    } else {
        SkipIndexEraseZero<Node> zero = {record->level_heads[0],
                                         in_use > 1 ? record->level_heads[1] : nullptr,
                                         &record->level_heads[0], nullptr};
        while (current != nullptr) {
            walk_to(zero.indexed);
            if (current != nullptr) {
                Node* next = current->next;
                const bool match = matches(current);
                skip_index_erase_indexed(record, &levels, in_use, &zero, current, match);
                pass(current, next, match);
                current = next;
            }
        }
    }
    *removed_end = nullptr;
    // The last node kept ends the list; none kept leaves it empty.
    if (record->tail != kept) {
        record->tail = kept;
        record->tail_inserted = false;
        if (kept == nullptr) {
            record->holds_pushed = false;
        }
    }
    while (record->levels > 0 && record->level_heads[record->levels - 1] == nullptr) {
        record->levels -= 1;
    }
    return removed;
}

// The list is empty: its nodes have been released by the caller.
template <typename Record>
static void skip_index_reset(Record* record) {
    record->head = nullptr;
    record->tail = nullptr;
    record->count = 0;
    record->tail_inserted = false;
    record->holds_pushed = false;
    record->levels = 0;
    record->level_heads[0] = nullptr;
}

// Every queued node counts as pushed from now on: the comparison that
// placed them is gone.
template <typename Record>
static void skip_index_drop(Record* record) {
    record->tail_inserted = false;
    record->holds_pushed = record->head != nullptr;
    record->levels = 0;
    record->level_heads[0] = nullptr;
}

#endif
