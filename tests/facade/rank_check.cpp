// Ranks and items that the facade must refuse at compile time, each with
// its own message, and an item that it must accept (one whose operator& is
// deleted). Built as it stands, with an accepted Rank, so that the rest of
// the source is known to compile; the compile checks build it again
// with one REFUSED_* macro defined and expect the facade's message.
#include <memory>

#include "queue/ordered_queue.hpp"

#if defined(REFUSED_PARTIAL_ORDERING) || defined(REFUSED_LAMBDA)
#include <compare>
#endif

namespace rank_check {

struct Item {
    int value;
    bool operator<(const Item& other) const {
        return value < other.value;
    }
};

#if defined(REFUSED_DOUBLE)
struct Rank {
    double operator()(const Item& first, const Item& second) const {
        return first.value - second.value;
    }
};
#elif defined(REFUSED_UNSIGNED)
struct Rank {
    unsigned operator()(const Item& first, const Item& second) const {
        return static_cast<unsigned>(first.value - second.value);
    }
};
#elif defined(REFUSED_POINTER)
struct Rank {
    const Item* operator()(const Item& first, const Item& second) const {
        return first.value < second.value ? &first : &second;
    }
};
#elif defined(REFUSED_PARTIAL_ORDERING)
struct Rank {
    std::partial_ordering operator()(const Item& first, const Item& second) const {
        return first.value <=> second.value;
    }
};
#elif defined(REFUSED_NOT_CALLABLE)
// Takes its items as non-const references: no call on two const Items.
struct Rank {
    int operator()(Item& first, Item& second) const {
        return first.value - second.value;
    }
};
#elif defined(REFUSED_LAMBDA)
// In C++17 a lambda's type has no default constructor.
inline auto lambda = [](const Item& first, const Item& second) {
    return first.value - second.value;
};
using Rank = decltype(lambda);
#else
struct Rank {
    int operator()(const Item& first, const Item& second) const {
        return first.value - second.value;
    }
};
#endif

#if defined(REFUSED_DERIVED)
// Deleting a Derived through Item*, which has no virtual destructor.
struct Derived : Item {};
bool offer(ordered_queue::queue<Item, Rank>& queue) {
    return queue.push(std::make_unique<Derived>());
}
#else
bool offer(ordered_queue::queue<Item, Rank>& queue) {
    return queue.push(std::make_unique<Item>(Item{1}));
}
#endif

// An item whose unary operator& is deleted takes every operation, erase
// included: the facade takes an item's address by std::addressof.
struct Unaddressable {
    int value;
    bool operator<(const Unaddressable& other) const {
        return value < other.value;
    }
    const Unaddressable* operator&() const = delete;
};

bool use_unaddressable(ordered_queue::queue<Unaddressable>& queue) {
    const Unaddressable probe{1};
    bool used = queue.push(std::make_unique<Unaddressable>(Unaddressable{1})) &&
                queue.insert(std::make_unique<Unaddressable>(Unaddressable{2})) &&
                queue.emplace_push(3) && queue.contains(probe) &&
                queue.find(probe) != queue.end() && queue.front() != nullptr;
    for (const Unaddressable& item : queue) {
        used = used && item.value > 0;
    }
    return used && queue.erase(probe);
}

}  // namespace rank_check

bool rank_check_unaddressable() {
    ordered_queue::queue<rank_check::Unaddressable> queue;
    return rank_check::use_unaddressable(queue);
}

bool rank_check_offer() {
    ordered_queue::queue<rank_check::Item, rank_check::Rank> queue;
    return rank_check::offer(queue);
}
