// ordered_queue::queue<T, Rank>: a typed, owning C++17 facade over the C
// interface of ordered_queue.h. Header-only and thin: every operation is one
// call of the C function of the same name, so behaviour, costs and failure
// results are the C interface's own.
//
// - Items are T objects on the heap, made with new and owned through
//   std::unique_ptr. push and insert take an item (a std::unique_ptr<U> for
//   any U whose pointer converts to T*); when they refuse it, the caller's
//   unique_ptr still holds it. pop hands the head item back (null when
//   there is none). erase compares a probe, which it never keeps and which
//   may be a queued item itself.
// - Rank is a stateless comparator type, called as Rank{}(first, second)
//   with a queued item first and the new item or probe second. Its result
//   type says what it means, and no result is ever narrowed:
//   * bool: a comparator with std::priority_queue's meaning, true when
//     first ranks behind second; queue<int, std::less<int>> filled by insert
//     holds the greatest at the head, std::greater<int> the least;
//   * a signed integer of any width, or std::strong_ordering or
//     std::weak_ordering: positive when first ranks ahead (nearer the head),
//     zero when equal, negative when behind; only the sign counts.
//   Any other result type does not compile. greater_first<T>, the default,
//   ranks the greater value ahead by T's operator<. The rank is installed
//   through a static trampoline, so each comparison costs one indirect call,
//   as a hand-written CompareFn does (a bool comparator is called once more
//   when the first call does not put first ahead).
// - Rank, T's destructor and T's constructors must not throw: the
//   trampolines that the C queue calls are noexcept, so a throw there ends
//   the program (std::terminate).
// - Move-only. The destructor destroys the queue and deletes every item
//   through the release trampoline installed at construction.
// - Nothing throws. Creation can fail for want of memory: valid() (and
//   explicit operator bool) tell, and a queue that failed to be created, or
//   was moved from, acts as the C null queue: every operation reports
//   failure or emptiness.
// - Const iteration runs head to tail in one pass (range-for); as with the C
//   cursor, nothing may change the queue while an iteration is under way.
#ifndef ORDERED_QUEUE_HPP
#define ORDERED_QUEUE_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<compare>)
#include <compare>
#define ORDERED_QUEUE_HAS_ORDERINGS 1
#endif
#endif

#include "queue/ordered_queue.h"

namespace ordered_queue {

// The default ranking: the greater value ahead, by operator< alone.
template <typename T>
struct greater_first {
    std::int32_t operator()(const T& first, const T& second) const {
        if (second < first) {
            return 1;
        }
        return first < second ? -1 : 0;
    }
};

namespace detail {

// The result of calling a const Rank on two const T; `callable` is false
// when no such call compiles.
template <typename T, typename Rank, typename = void>
struct rank_call {
    static constexpr bool callable = false;
    using result = void;
};

template <typename T, typename Rank>
struct rank_call<T, Rank,
                 std::void_t<decltype(std::declval<const Rank&>()(std::declval<const T&>(),
                                                                  std::declval<const T&>()))>> {
    static constexpr bool callable = true;
    using result = std::decay_t<decltype(std::declval<const Rank&>()(std::declval<const T&>(),
                                                                     std::declval<const T&>()))>;
};

// Signed integers count by their sign. The character types are left out:
// whether they are signed differs between platforms.
template <typename Result>
constexpr bool rank_result_is_signed =
    std::is_integral<Result>::value&& std::is_signed<Result>::value &&
    !std::is_same<Result, char>::value && !std::is_same<Result, wchar_t>::value;

#ifdef ORDERED_QUEUE_HAS_ORDERINGS
template <typename Result>
constexpr bool rank_result_is_ordering = std::is_same<Result, std::strong_ordering>::value ||
                                         std::is_same<Result, std::weak_ordering>::value;
#else
template <typename Result>
constexpr bool rank_result_is_ordering = false;
#endif

template <typename Result>
constexpr bool rank_result_accepted = std::is_same<Result, bool>::value ||
                                      rank_result_is_signed<Result> ||
                                      rank_result_is_ordering<Result>;

// The sign of a three-way result: 1, 0 or -1.
template <typename Result, typename = std::enable_if_t<rank_result_is_signed<Result>>>
std::int32_t sign_of(Result order) noexcept {
    if (order > 0) {
        return 1;
    }
    return order < 0 ? -1 : 0;
}

#ifdef ORDERED_QUEUE_HAS_ORDERINGS
// A std::strong_ordering converts to this one.
inline std::int32_t sign_of(std::weak_ordering order) noexcept {
    if (std::is_gt(order)) {
        return 1;
    }
    return std::is_lt(order) ? -1 : 0;
}
#endif

// The rank of a queued item (first) against a new item or probe (second)
// as a CompareFn result: positive, zero or negative, never narrowed.
template <typename T, typename Rank>
std::int32_t rank_compare(const Rank& rank, const T& first, const T& second) noexcept {
    using Result = typename rank_call<T, Rank>::result;
    if constexpr (std::is_same<Result, bool>::value) {
        // rank(a, b) is true when a ranks behind b.
        if (rank(second, first)) {
            return 1;
        }
        return rank(first, second) ? -1 : 0;
    } else if constexpr (rank_result_is_signed<Result> && sizeof(Result) <= sizeof(std::int32_t)) {
        return static_cast<std::int32_t>(rank(first, second));  // widened, never narrowed
    } else {
        return sign_of(rank(first, second));
    }
}

// A U that a queue of T may hold: not T itself, and its pointer converts.
template <typename U, typename T>
constexpr bool derived_item = !std::is_same<U, T>::value && std::is_convertible<U*, T*>::value;

// Owns the C record; the facade's moves and destruction follow from it.
struct queue_destroyer {
    void operator()(Queue* queue) const noexcept {
        ::queue_destroy(queue);
    }
};

}  // namespace detail

template <typename T, typename Rank = greater_first<T>>
class queue {
    static_assert(detail::rank_call<T, Rank>::callable,
                  "ordered_queue::queue: Rank must be callable as rank(first, second) on two "
                  "const T& through a const Rank");
    static_assert(detail::rank_result_accepted<typename detail::rank_call<T, Rank>::result>,
                  "ordered_queue::queue: Rank's result must be bool (a comparator: true when "
                  "first ranks behind second), a signed integer, std::strong_ordering or "
                  "std::weak_ordering (ranked by its sign); floating-point, unsigned, pointer "
                  "and std::partial_ordering results are not accepted");
    static_assert(std::is_default_constructible<Rank>::value,
                  "ordered_queue::queue: Rank is not default-constructible, and the queue ranks "
                  "with Rank{}; in C++17 no lambda's type is default-constructible: use a named "
                  "comparator type, or C++20, where a captureless lambda's type is");
    static_assert(std::is_empty<Rank>::value,
                  "ordered_queue::queue: Rank must be stateless (an empty type), since the queue "
                  "ranks with Rank{}");

   public:
    using value_type = T;
    using size_type = std::int32_t;

    // Walks the C cursor; lends the items, as queue_node_item does.
    class const_iterator {
       public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() noexcept = default;

        reference operator*() const noexcept {
            return *static_cast<const T*>(::queue_node_item(node_));
        }
        pointer operator->() const noexcept {
            return static_cast<const T*>(::queue_node_item(node_));
        }
        const_iterator& operator++() noexcept {
            node_ = ::queue_next(node_);
            return *this;
        }
        // The standard iterators' form, a plain value: a const one would
        // only stop it from being moved.
        const_iterator operator++(int) noexcept {  // NOLINT(cert-dcl21-cpp)
            const_iterator before = *this;
            node_ = ::queue_next(node_);
            return before;
        }
        friend bool operator==(const_iterator left, const_iterator right) noexcept {
            return left.node_ == right.node_;
        }
        friend bool operator!=(const_iterator left, const_iterator right) noexcept {
            return left.node_ != right.node_;
        }

       private:
        friend class queue;
        explicit const_iterator(const QueueNode* node) noexcept : node_(node) {}
        const QueueNode* node_ = nullptr;
    };
    using iterator = const_iterator;

    // An empty queue with both trampolines installed; check valid(). The
    // moves (which leave the source a null queue) and the destructor come
    // from the owning pointer.
    queue() noexcept : raw_(::queue_create()) {
        ::queue_set_compare(raw_.get(), &compare_items);
        ::queue_set_release(raw_.get(), &release_item);
    }

    // False when creation failed or the queue was moved from.
    [[nodiscard]] bool valid() const noexcept {
        return raw_ != nullptr;
    }
    explicit operator bool() const noexcept {
        return valid();
    }

    // Appends at the tail whatever the rank. True: the queue owns the item
    // and `item` is null. False (null item or queue, no memory): `item`
    // still holds it. A U other than T is deleted through T*, so T needs a
    // virtual destructor.
    bool push(std::unique_ptr<T>&& item) noexcept {
        return adopt(::queue_push(raw_.get(), item.get()), item);
    }
    template <typename U, typename = std::enable_if_t<detail::derived_item<U, T>>>
    bool push(std::unique_ptr<U>&& item) noexcept {
        return adopt(::queue_push(raw_.get(), as_item(item)), item);
    }
    // Links the item in front of the first one that does not rank ahead of
    // it, so equal items pop newest first. Results as for push.
    bool insert(std::unique_ptr<T>&& item) noexcept {
        return adopt(::queue_insert(raw_.get(), item.get()), item);
    }
    template <typename U, typename = std::enable_if_t<detail::derived_item<U, T>>>
    bool insert(std::unique_ptr<U>&& item) noexcept {
        return adopt(::queue_insert(raw_.get(), as_item(item)), item);
    }
    // The head item, now the caller's; null when the queue is empty.
    std::unique_ptr<T> pop() noexcept {
        return std::unique_ptr<T>(static_cast<T*>(::queue_pop(raw_.get())));
    }
    // Deletes every item that ranks equal to the probe; true when any was.
    // The probe may be a queued item: it is compared with every item first.
    bool erase(const T& probe) noexcept {
        return ::queue_erase(raw_.get(), &probe);
    }
    // Deletes every item; the queue stays usable.
    void clear() noexcept {
        ::queue_clear(raw_.get());
    }
    [[nodiscard]] size_type size() const noexcept {
        return ::queue_size(raw_.get());
    }
    [[nodiscard]] bool empty() const noexcept {
        return ::queue_size(raw_.get()) == 0;
    }

    [[nodiscard]] const_iterator begin() const noexcept {
        return const_iterator(::queue_first(raw_.get()));
    }
    [[nodiscard]] const_iterator end() const noexcept {
        return const_iterator();
    }
    [[nodiscard]] const_iterator cbegin() const noexcept {
        return begin();
    }
    [[nodiscard]] const_iterator cend() const noexcept {
        return end();
    }

   private:
    // The queue calls these with items that are all T objects made by new.
    static std::int32_t compare_items(const void* first, const void* second) noexcept {
        return detail::rank_compare(Rank{}, *static_cast<const T*>(first),
                                    *static_cast<const T*>(second));
    }
    static void release_item(void* item) noexcept {
        delete static_cast<T*>(item);
    }
    // The item as the queue stores it: the T within the U.
    template <typename U>
    static T* as_item(const std::unique_ptr<U>& item) noexcept {
        static_assert(std::has_virtual_destructor<T>::value,
                      "ordered_queue::queue: an item of a type derived from T is deleted "
                      "through T*, so T needs a virtual destructor");
        return item.get();
    }
    // Hands the item over to the queue when the C call accepted it.
    template <typename U>
    static bool adopt(bool accepted, std::unique_ptr<U>& item) noexcept {
        if (accepted) {
            static_cast<void>(item.release());
        }
        return accepted;
    }

    std::unique_ptr<Queue, detail::queue_destroyer> raw_;
};

}  // namespace ordered_queue

#endif
