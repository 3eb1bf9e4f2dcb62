// Checks of the skip index that both queues keep over their lists, read
// through the internal header, and the seam that makes the next insert
// draw a chosen height. Nothing here needs GoogleTest: the integer queue's
// hooked build (int_queue_hooked.cpp) and the fuzz targets use it too. A
// check returns an empty string when the index is sound, else what broke.
#ifndef TESTS_SUPPORT_SKIP_CHECK_H
#define TESTS_SUPPORT_SKIP_CHECK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "skip_index/skip_index.h"

// The state from which the next draw of the generator gives `bits`: the
// generator run backwards.
inline std::uint64_t skip_check_state_for_draw(std::uint64_t bits) {
    // x * m == 1 modulo 2^64, by Newton's steps from x = m (odd m).
    auto inverse = [](std::uint64_t m) {
        std::uint64_t x = m;
        for (int step = 0; step < 5; ++step) {
            x *= 2U - m * x;
        }
        return x;
    };
    // The inverse of bits ^= bits >> shift, for a shift of 22 or more.
    auto unshift = [](std::uint64_t bits_out, unsigned shift) {
        return bits_out ^ (bits_out >> shift) ^ (bits_out >> (2U * shift));
    };
    bits = unshift(bits, 31U) * inverse(kSkipIndexMix2);
    bits = unshift(bits, 27U) * inverse(kSkipIndexMix1);
    bits = unshift(bits, 30U);
    return bits - kSkipIndexGamma;
}

// The state from which the next draw in a long list gives `height`: in one
// that holds no pushed node (1 to kSkipIndexHeights), the draw that ends in
// 2 * (height - 1) zero bits; in one that may (2 to kSkipIndexHeights), a
// draw whose low five bits are 31 for 2, else 0 and above them
// 2 * (height - 3) zero bits.
inline std::uint64_t skip_check_state_for_height(int height, bool among_pushed = false) {
    const auto pairs = [](int zero_pairs) {
        return std::uint64_t{1} << (2U * static_cast<unsigned>(zero_pairs));
    };
    if (!among_pushed) {
        return skip_check_state_for_draw(pairs(height - 1));
    }
    return skip_check_state_for_draw(height == 2 ? 31U : pairs(height - 3) << 5U);
}

// The nodes of the list from the head, at most count + 1 of them, so that
// a cycle cannot make a check loop.
template <typename Record>
std::vector<const SkipIndexNode<Record>*> skip_check_bottom(const Record* record) {
    std::vector<const SkipIndexNode<Record>*> nodes;
    const auto limit = static_cast<std::size_t>(record->count < 0 ? 0 : record->count) + 1;
    for (const auto* node = record->head; node != nullptr && nodes.size() < limit;
         node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

// The nodes of upper level `level` from its first, at most `limit` of them.
template <typename Record>
std::vector<const SkipIndexNode<Record>*> skip_check_level(const Record* record, int level,
                                                           std::size_t limit) {
    using Node = SkipIndexNode<Record>;
    std::vector<const Node*> nodes;
    for (const Node* node = record->level_heads[level]; node != nullptr && nodes.size() < limit;
         node = skip_index_links(node)[level]) {
        nodes.push_back(node);
    }
    return nodes;
}

// How many nodes each upper level in use holds, level 0 first.
template <typename Record>
std::vector<std::size_t> skip_check_level_sizes(const Record* record) {
    std::vector<std::size_t> sizes;
    const auto limit = static_cast<std::size_t>(record->count < 0 ? 0 : record->count) + 1;
    for (int level = 0; level < record->levels && level < kSkipIndexUpperLevels; ++level) {
        sizes.push_back(skip_check_level(record, level, limit).size());
    }
    return sizes;
}

// After the insert of `node`, of `height`, into an index whose upper levels
// held `sizes` nodes before (skip_check_level_sizes): the node is on
// exactly the upper levels below its height, and each of those holds one
// node more, the others as many as before.
template <typename Record>
std::string skip_check_inserted_node(const Record* record, const SkipIndexNode<Record>* node,
                                     int height, std::vector<std::size_t> sizes) {
    const auto below = static_cast<std::size_t>(height < 1 ? 0 : height - 1);
    sizes.resize(std::max(sizes.size(), below), 0);
    for (std::size_t level = 0; level < below; ++level) {
        sizes[level] += 1;
    }
    auto text = [](const std::vector<std::size_t>& numbers) {
        std::string out = "{";
        for (std::size_t number : numbers) {
            out += " " + std::to_string(number);
        }
        return out + " }";
    };
    const std::vector<std::size_t> now = skip_check_level_sizes(record);
    if (now != sizes) {
        return "the upper levels hold " + text(now) + " nodes, not " + text(sizes);
    }
    const auto limit = static_cast<std::size_t>(record->count < 0 ? 0 : record->count) + 1;
    for (int level = 0; level < record->levels && level < kSkipIndexUpperLevels; ++level) {
        const auto nodes = skip_check_level(record, level, limit);
        const bool on = std::find(nodes.begin(), nodes.end(), node) != nodes.end();
        if (on != (static_cast<std::size_t>(level) < below)) {
            return "upper level " + std::to_string(level) + (on ? " holds" : " lacks") +
                   " the node of height " + std::to_string(height);
        }
    }
    return "";
}

// The rules of the index, given which positions of the list hold nodes
// that came by insert under the installed comparison (`inserted`, one flag
// a position, of any container that indexes so; the model of a test knows
// them) and whether one node may stand in front of another on an upper
// level (`ordered`, the comparison's "ahead or equal"; an inconsistent
// comparison takes none):
//   - levels is 0 to kSkipIndexUpperLevels, and level_heads[0] is null
//     exactly when it is 0;
//   - each upper level in use is a sublist of the level below, in its
//     order, ends at its level_tails entry, and holds only inserted nodes,
//     each ordered in front of the next;
//   - a tail said to have come by insert did;
//   - holds_pushed is set while a node that did not come by insert is
//     queued, so that every insert then draws a height of 2 or more.
// Each level is walked once, beside the level below, whose nodes carry
// their positions in the list up: the check costs a few passes over the
// list and needs no lookup of a node.
template <typename Record, typename Ordered, typename Flags = std::vector<bool>>
std::string skip_check_index(const Record* record, const Flags& inserted, Ordered ordered) {
    using Node = SkipIndexNode<Record>;
    if (record->levels < 0 || record->levels > kSkipIndexUpperLevels) {
        return "levels is " + std::to_string(record->levels);
    }
    if ((record->level_heads[0] == nullptr) != (record->levels == 0)) {
        return "level_heads[0] is null: " + std::to_string(record->level_heads[0] == nullptr) +
               ", levels: " + std::to_string(record->levels);
    }
    // The level below, first the list itself, at most one node past the
    // model's, and each of its nodes' position in the list (none kept for
    // the list: its own index).
    std::vector<const Node*> below;
    below.reserve(inserted.size() + 1);
    for (const Node* node = record->head; node != nullptr && below.size() <= inserted.size();
         node = node->next) {
        below.push_back(node);
    }
    std::vector<std::size_t> below_positions;
    const std::size_t length = below.size();
    if (length != inserted.size()) {
        return "the list holds " + std::to_string(length) + " nodes, the model " +
               std::to_string(inserted.size());
    }
    if (record->tail_inserted &&
        (length == 0 || record->tail != below.back() || !inserted[length - 1])) {
        return "the tail is said to have come by insert, and did not";
    }
    if (!record->holds_pushed &&
        std::find(inserted.begin(), inserted.end(), false) != inserted.end()) {
        return "a pushed node is queued, and holds_pushed is not set";
    }
    std::vector<const Node*> nodes;
    std::vector<std::size_t> positions;
    for (int level = 0; level < record->levels; ++level) {
        auto where = [level] { return "upper level " + std::to_string(level) + ": "; };
        nodes.clear();
        positions.clear();
        nodes.reserve(below.size());
        positions.reserve(below.size());
        // Each node is looked for past the last one found, so a level out
        // of order or in a cycle runs off the end of the level below.
        std::size_t at = 0;
        for (const Node* node = record->level_heads[level]; node != nullptr;
             node = skip_index_links(node)[level]) {
            while (at < below.size() && below[at] != node) {
                ++at;
            }
            if (at == below.size()) {
                return where() + "node " + std::to_string(nodes.size()) +
                       " is not on the level below, or out of its order";
            }
            const std::size_t position = level == 0 ? at : below_positions[at];
            if (!inserted[position]) {
                return where() + "the node at position " + std::to_string(position) +
                       " did not come by insert";
            }
            if (!nodes.empty() && !ordered(nodes.back(), node)) {
                return where() + "node " + std::to_string(nodes.size()) +
                       " ranks ahead of the one before";
            }
            nodes.push_back(node);
            positions.push_back(position);
            ++at;
        }
        if (nodes.empty()) {
            return where() + "0 nodes";
        }
        if (record->level_tails[level] != nodes.back()) {
            return where() + "level_tails is not its last node";
        }
        below.swap(nodes);
        below_positions.swap(positions);
    }
    return "";
}

// Everything an operation may change in the index and the list, as
// numbers: the record's fields and every link on every level in use, so
// that a refused operation can be shown to leave all of it as it was.
template <typename Record>
std::vector<std::uintptr_t> skip_check_snapshot(const Record* record) {
    using Node = SkipIndexNode<Record>;
    auto number = [](const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); };
    std::vector<std::uintptr_t> numbers = {
        number(record->head),
        number(record->tail),
        static_cast<std::uintptr_t>(record->count),
        static_cast<std::uintptr_t>(record->tail_inserted),
        static_cast<std::uintptr_t>(record->holds_pushed),
        static_cast<std::uintptr_t>(record->levels),
        static_cast<std::uintptr_t>(record->level_state),
    };
    const std::vector<const Node*> bottom = skip_check_bottom(record);
    for (const Node* node : bottom) {
        numbers.push_back(number(node));
        numbers.push_back(number(node->next));
    }
    for (int level = 0; level < record->levels && level < kSkipIndexUpperLevels; ++level) {
        numbers.push_back(number(record->level_heads[level]));
        numbers.push_back(number(record->level_tails[level]));
        for (const Node* node : skip_check_level(record, level, bottom.size())) {
            numbers.push_back(number(skip_index_links(node)[level]));
        }
    }
    return numbers;
}

#endif
