// Recording callbacks for the ordered queue, shared by its unit tests and
// its fuzz target: each CompareFn and ReleaseFn below appends its call to
// one log, so that a test can check the order, the arguments and the number
// of calls as well as the results. A CompareFn and a ReleaseFn take no
// context, hence the one process-wide log, which each test or input starts
// by resetting. The checks here return a string that describes the first
// fault, empty when there is none, as those of skip_check.h do.
//
// The items are std::malloc'ed and begin with their std::int32_t value (an
// int, or a record whose first member is the value); the ReleaseFns free
// them with std::free. Nothing here needs GoogleTest, so the fuzz target can
// include it.
#ifndef TESTS_SUPPORT_RECORDING_CALLBACKS_H
#define TESTS_SUPPORT_RECORDING_CALLBACKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "queue/ordered_queue.h"

struct RecordedCompare {
    const void* first;   // the queued item
    const void* second;  // the caller's item or probe
    char by;             // which CompareFn was called
};

inline bool operator==(const RecordedCompare& left, const RecordedCompare& right) {
    return left.first == right.first && left.second == right.second && left.by == right.by;
}

struct RecordedRelease {
    const void* item;    // freed by now: compared, never read
    std::int32_t value;  // read before the release
    char by;             // which ReleaseFn was called
};

struct RecordingLog {
    std::vector<RecordedCompare> compares;
    std::vector<RecordedRelease> releases;
};

inline RecordingLog recording_log;

inline void recording_log_reset() {
    recording_log.compares.clear();
    recording_log.releases.clear();
}

// The item pointers handed to the ReleaseFns, in order.
inline std::vector<const void*> recording_released_items() {
    std::vector<const void*> items;
    items.reserve(recording_log.releases.size());
    for (const RecordedRelease& release : recording_log.releases) {
        items.push_back(release.item);
    }
    return items;
}

inline std::int32_t recording_item_value(const void* item) {
    return *static_cast<const std::int32_t*>(item);
}

// The three orders of the recording CompareFns, by value. Only the sign of
// a result may count, so the extreme one answers greatest first with
// INT32_MAX and INT32_MIN.
enum RecordingOrder {
    RECORDING_GREATER_FIRST,
    RECORDING_EXTREME,
    RECORDING_SMALLER_FIRST,
    RECORDING_ORDER_COUNT,
};

// What the CompareFn of the order returns for a queued and an offered item:
// positive when the queued one ranks ahead.
inline std::int32_t recording_rank(RecordingOrder order, const void* queued, const void* offered) {
    const std::int32_t a = recording_item_value(queued);
    const std::int32_t b = recording_item_value(offered);
    switch (order) {
        case RECORDING_GREATER_FIRST:
            return a > b ? 1 : (a < b ? -1 : 0);
        case RECORDING_EXTREME:
            return a > b ? INT32_MAX : (a < b ? INT32_MIN : 0);
        case RECORDING_SMALLER_FIRST:
        case RECORDING_ORDER_COUNT:
            break;
    }
    return a < b ? 1 : (a > b ? -1 : 0);
}

// The mark each order's CompareFn leaves in the log.
inline constexpr char recording_compare_marks[RECORDING_ORDER_COUNT] = {'g', 'x', 's'};

inline std::int32_t recording_compare(RecordingOrder order, const void* first, const void* second) {
    recording_log.compares.push_back({first, second, recording_compare_marks[order]});
    return recording_rank(order, first, second);
}

inline std::int32_t recording_compare_greater_first(const void* first, const void* second) {
    return recording_compare(RECORDING_GREATER_FIRST, first, second);
}

inline std::int32_t recording_compare_extreme(const void* first, const void* second) {
    return recording_compare(RECORDING_EXTREME, first, second);
}

inline std::int32_t recording_compare_smaller_first(const void* first, const void* second) {
    return recording_compare(RECORDING_SMALLER_FIRST, first, second);
}

// The CompareFn of each order, indexed by RecordingOrder.
inline constexpr CompareFn recording_compare_fns[RECORDING_ORDER_COUNT] = {
    recording_compare_greater_first,
    recording_compare_extreme,
    recording_compare_smaller_first,
};

// A CompareDataFn whose data is the RecordingOrder to rank by, so that a
// wrong or missing data pointer shows in the order. It leaves the mark 'd'.
inline std::int32_t recording_compare_with_data(const void* first, const void* second, void* data) {
    recording_log.compares.push_back({first, second, 'd'});
    return recording_rank(*static_cast<const RecordingOrder*>(data), first, second);
}

// The mark that the installed comparison leaves: recording_compare_with_data
// ('d') when `with_data`, else the CompareFn of the order.
inline char recording_mark(RecordingOrder order, bool with_data) {
    return with_data ? 'd' : recording_compare_marks[order];
}

// The "ahead or equal" of an order, for skip_check_index: whether the
// node `ahead` may stand in front of `behind` on an upper level.
inline auto recording_index_order(RecordingOrder order) {
    return [order](const QueueNode* ahead, const QueueNode* behind) {
        return recording_rank(order, ahead->item, behind->item) >= 0;
    };
}

// What a check of an insert's calls learns of the queued item that a call
// asks (the call's first), from the caller's lookup.
enum RecordingAsk {
    RECORDING_ASK_UNQUEUED,  // not a queued item
    RECORDING_ASK_FIRST,     // queued, and no call before asked it
    RECORDING_ASK_AGAIN,     // queued, and asked by a call before
};

// What queue_insert promises of the CompareFn calls in the log, for the
// insert of `item` into a queue whose tail was `tail` (null when it was
// empty) under the comparison that leaves `mark`: each call is (a queued
// item, the new item) by that comparison, no queued item is asked twice,
// none is asked when the queue was empty; and when the item belongs behind
// a tail that an insert appended (`tail_append`), there is one call alone,
// with that tail. ask(first), called once a call in order, tells of the
// call's queued item and counts it asked, so that the check costs one
// lookup a call. Empty when the promise is kept, else the first call that
// breaks it.
template <typename Ask>
std::string recording_check_insert_calls_by(Ask ask, const void* tail, const void* item, char mark,
                                            bool tail_append) {
    const std::vector<RecordedCompare>& calls = recording_log.compares;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const RecordedCompare& call = calls[index];
        // Built only for a fault: the fuzz target checks every insert.
        auto where = [index] { return "compare call " + std::to_string(index) + ": "; };
        if (call.second != item) {
            return where() + "second is not the new item";
        }
        if (call.by != mark) {
            return where() + "made by '" + std::string(1, call.by) + "', not by the installed '" +
                   std::string(1, mark) + "'";
        }
        switch (ask(call.first)) {
            case RECORDING_ASK_UNQUEUED:
                return where() + "first is not a queued item";
            case RECORDING_ASK_AGAIN:
                return where() + "that queued item was asked before";
            case RECORDING_ASK_FIRST:
                break;
        }
    }
    if (tail_append && (calls.size() != 1 || tail == nullptr || calls[0].first != tail)) {
        return std::to_string(calls.size()) +
               " compare calls, where one with the tail was promised";
    }
    return "";
}

// recording_check_insert_calls_by for a queue that held `queued`, head
// first, each call's item looked up among them sorted by address.
template <typename Pointer>
std::string recording_check_insert_calls(const std::vector<Pointer>& queued, const void* item,
                                         char mark, bool tail_append) {
    std::vector<const void*> by_address(queued.begin(), queued.end());
    std::sort(by_address.begin(), by_address.end(), std::less<const void*>());
    std::vector<std::uint8_t> asked(by_address.size(), 0);
    auto ask = [&by_address, &asked](const void* first) {
        const auto at = std::lower_bound(by_address.begin(), by_address.end(), first,
                                         std::less<const void*>());
        if (at == by_address.end() || *at != first) {
            return RECORDING_ASK_UNQUEUED;
        }
        std::uint8_t& flag = asked[static_cast<std::size_t>(at - by_address.begin())];
        const bool again = flag != 0;
        flag = 1;
        return again ? RECORDING_ASK_AGAIN : RECORDING_ASK_FIRST;
    };
    return recording_check_insert_calls_by(ask, queued.empty() ? nullptr : queued.back(), item,
                                           mark, tail_append);
}

// What queue_erase promises of the CompareFn calls in the log, for a probe
// offered to a queue that held `queued` (head first) under the comparison
// that leaves `mark`: every queued item once, head to tail, each with the
// probe second. Empty when the promise is kept, else the first call that
// breaks it.
template <typename Pointer>
std::string recording_check_erase_calls(const std::vector<Pointer>& queued, const void* probe,
                                        char mark) {
    const std::vector<RecordedCompare>& calls = recording_log.compares;
    if (calls.size() != queued.size()) {
        return std::to_string(calls.size()) + " compare calls for " +
               std::to_string(queued.size()) + " items";
    }
    for (std::size_t index = 0; index < calls.size(); ++index) {
        if (!(calls[index] == RecordedCompare{queued[index], probe, mark})) {
            return "compare call " + std::to_string(index) + " is not (item at position " +
                   std::to_string(index) + ", probe) by '" + std::string(1, mark) + "'";
        }
    }
    return "";
}

// Two ReleaseFns, marked 'a' and 'b', so that a replaced one can be told
// from its successor.
inline void recording_release(void* item) {
    recording_log.releases.push_back({item, recording_item_value(item), 'a'});
    std::free(item);
}

inline void recording_release_other(void* item) {
    recording_log.releases.push_back({item, recording_item_value(item), 'b'});
    std::free(item);
}

#endif
