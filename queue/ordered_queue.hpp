// ordered_queue::queue<T, Rank>: a typed, owning C++17 facade over the C
// interface of ordered_queue.h. Header-only and thin: every operation is one
// call of the C function of the same name (find, a walk of the C cursor), so
// behaviour, costs and failure results are the C interface's own.
//
// - Items are T objects on the heap, made with new and owned through
//   std::unique_ptr. push and insert take an item (a std::unique_ptr<U> for
//   any U whose pointer converts to T*); when they refuse it, the caller's
//   unique_ptr still holds it. emplace_push and emplace_insert make the item
//   in place and delete it when it is refused. pop hands the head item back
//   (null when there is none), front lends it. erase compares a probe, which
//   it never keeps and which may be a queued item itself; find and contains
//   look for an item that ranks equal to a probe.
// - Rank is the comparator, called as rank(first, second) with a queued item
//   first and the new item or probe second. Its result type says what it
//   means, and no result is ever narrowed:
//   * bool: a comparator with std::priority_queue's meaning, true when
//     first ranks behind second; queue<int, std::less<int>> filled by insert
//     holds the greatest at the head, std::greater<int> the least;
//   * a signed integer of any width, or std::strong_ordering or
//     std::weak_ordering: positive when first ranks ahead (nearer the head),
//     zero when equal, negative when behind; only the sign counts.
//   Any other result type does not compile. greater_first<T>, the default,
//   ranks the greater value ahead by T's operator<. A stateless Rank (empty
//   and default-constructible) is made afresh as Rank{} by a trampoline
//   installed as the CompareFn, so each comparison costs one indirect call,
//   as a hand-written CompareFn does (a bool comparator is called once more
//   when the first call does not put first ahead). Any other Rank (a lambda
//   with captures, any lambda in C++17, an object with a key) is handed to
//   queue(rank), kept on the heap and installed as the comparison's data.
// - Rank and T's destructor must not throw: the trampolines that the C
//   queue calls are noexcept, so a throw there ends the program
//   (std::terminate).
// - T's constructor may throw. emplace_push and emplace_insert make the
//   item before the queue sees it, so a throw leaves the queue as it was:
//   std::bad_alloc, a constructor that found no memory (a long
//   std::string's buffer), gives false, as every other want of memory in
//   the facade does, so a caller checks one result for it; any other
//   exception reaches the caller, as from a standard container's emplace.
//   They are noexcept exactly when making T from the arguments is.
// - Rank and T's destructor run inside the queue's operations, which are in
//   the middle of a change, and must not operate on the queue that calls
//   them: a ~T that pops its own queue, for one, frees a node that the clear
//   around it frees again. A Rank that reads state outside itself (a global,
//   an object it points to) must rank the same way for the queue's whole
//   life: the queue keeps what it knows of its order and appends after one
//   comparison on its strength, and the facade installs its rank only once.
// - Move-only, swappable; a move or swap keeps each rank with its queue. The
//   destructor destroys the queue and deletes every item through the
//   release trampoline installed at construction.
// - Nothing else throws. Creation can fail for want of memory: valid() (and
//   explicit operator bool) tell, and a queue that failed to be created, or
//   was moved from, acts as the C null queue: every operation reports
//   failure or emptiness.
// - Const iteration runs head to tail in one pass (range-for); as with the C
//   cursor, nothing may change the queue while an iteration is under way.

// Below C++17 the facade would fail deep inside its templates: one message
// says what it needs instead, and the rest of the header is left out. C and
// earlier C++ use queue/ordered_queue.h.
#if !defined(__cplusplus) || __cplusplus < 201703L
#error "queue/ordered_queue.hpp needs C++17 or later (-std=c++17); C and C++14 use ordered_queue.h"
#elif !defined(ORDERED_QUEUE_HPP)
#define ORDERED_QUEUE_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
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

// Whether making a T from Args, as emplace does (by its constructor, or by
// braces for an aggregate), throws nothing.
template <typename T, typename... Args>
constexpr bool nothrow_make() {
    if constexpr (std::is_constructible<T, Args...>::value) {
        return std::is_nothrow_constructible<T, Args...>::value;
    } else {
        return noexcept(T{std::declval<Args>()...});
    }
}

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
constexpr bool rank_result_is_signed = std::conjunction_v<
    std::is_integral<Result>, std::is_signed<Result>, std::negation<std::is_same<Result, char>>,
    std::negation<std::is_same<Result, wchar_t>>>;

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

// The rank of a queued item against a new item or probe (the offered one)
// as a CompareFn result: positive, zero or negative, never narrowed.
template <typename T, typename Rank>
std::int32_t rank_compare(const Rank& rank, const T& queued, const T& offered) noexcept {
    using Result = typename rank_call<T, Rank>::result;
    if constexpr (std::is_same<Result, bool>::value) {
        // rank(a, b) is true when a ranks behind b.
        if (rank(offered, queued)) {
            return 1;
        }
        return rank(queued, offered) ? -1 : 0;
    } else if constexpr (rank_result_is_signed<Result> && sizeof(Result) <= sizeof(std::int32_t)) {
        return static_cast<std::int32_t>(rank(queued, offered));  // widened, never narrowed
    } else {
        return sign_of(rank(queued, offered));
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

// A Rank that is empty and default-constructible is made afresh for each
// comparison and stored nowhere; any other is kept on the heap, at an
// address that moves and swaps of the facade leave alone, since the C queue
// holds it as its comparison's data. Destroying a record compares nothing,
// so it does not matter which of the two owners lets go first.
template <typename Rank>
constexpr bool rank_is_stateless =
    std::conjunction_v<std::is_empty<Rank>, std::is_default_constructible<Rank>>;

template <typename Rank, bool Stateless = rank_is_stateless<Rank>>
struct rank_store {
    std::unique_ptr<Rank> kept_rank;
};

template <typename Rank>
struct rank_store<Rank, true> {};

}  // namespace detail

template <typename T, typename Rank = greater_first<T>>
class queue : private detail::rank_store<Rank> {
    static_assert(detail::rank_call<T, Rank>::callable,
                  "ordered_queue::queue: Rank must be callable as rank(first, second) on two "
                  "const T& through a const Rank");
    static_assert(!detail::rank_call<T, Rank>::callable ||
                      detail::rank_result_accepted<typename detail::rank_call<T, Rank>::result>,
                  "ordered_queue::queue: Rank's result must be bool (a comparator: true when "
                  "first ranks behind second), a signed integer, std::strong_ordering or "
                  "std::weak_ordering (ranked by its sign); floating-point, unsigned, pointer "
                  "and std::partial_ordering results are not accepted");
    static_assert(std::is_move_constructible<Rank>::value,
                  "ordered_queue::queue: Rank must be move-constructible");

    static constexpr bool stateless_rank = detail::rank_is_stateless<Rank>;

   public:
    using value_type = T;
    using rank_type = Rank;
    // The standard containers' size type, so that sizes compare and count
    // with std::size_t without a cast or a sign warning; the C queue's count
    // is never negative, so size() converts it exactly.
    using size_type = std::size_t;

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

    // An empty queue that ranks with Rank{}; check valid(). The moves (which
    // leave the source a null queue, and keep the rank with its queue) and
    // the destructor come from the owning pointers.
    queue() noexcept : raw_(::queue_create()) {
        static_assert(std::is_default_constructible<Rank>::value,
                      "ordered_queue::queue: queue() makes its Rank as Rank{}, and this Rank is "
                      "not default-constructible: hand one to queue(rank); in C++17 no lambda's "
                      "type is default-constructible, in C++20 a captureless lambda's is");
        if constexpr (std::is_default_constructible<Rank>::value) {
            install(Rank{});
        }
    }
    // An empty queue that ranks with `rank`, a comparator object that may
    // hold state (a lambda with captures, a key chosen at run time). Such a
    // rank is moved to the heap, so creation fails, and valid() is false,
    // when there is no memory for it either.
    explicit queue(Rank rank) noexcept : raw_(::queue_create()) {
        install(std::move(rank));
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
    // A T made in place from args, then pushed or inserted. False when the
    // queue refuses it or there is no memory for it (new(std::nothrow), the
    // node, or std::bad_alloc from T's constructor); the item is then
    // deleted at once, so nothing leaks. Any other exception from T's
    // constructor propagates, the queue unchanged. A T that has no such
    // constructor is made by brace initialisation (an aggregate).
    template <typename... Args>
    bool emplace_push(Args&&... args) noexcept(detail::nothrow_make<T, Args&&...>()) {
        return valid() && push(make_item(std::forward<Args>(args)...));
    }
    template <typename... Args>
    bool emplace_insert(Args&&... args) noexcept(detail::nothrow_make<T, Args&&...>()) {
        return valid() && insert(make_item(std::forward<Args>(args)...));
    }
    // The head item, now the caller's; null when the queue is empty.
    std::unique_ptr<T> pop() noexcept {
        return std::unique_ptr<T>(static_cast<T*>(::queue_pop(raw_.get())));
    }
    // Deletes every item that ranks equal to the probe; true when any was.
    // The probe may be a queued item: it is compared with every item first.
    bool erase(const T& probe) noexcept {
        return ::queue_erase(raw_.get(), std::addressof(probe));
    }
    // Deletes every item; the queue stays usable.
    void clear() noexcept {
        ::queue_clear(raw_.get());
    }
    // The head item, lent (pop takes it); null when the queue is empty.
    [[nodiscard]] const T* front() const noexcept {
        return static_cast<const T*>(::queue_node_item(::queue_first(raw_.get())));
    }
    // The first item, from the head, that ranks equal to the probe (as erase
    // would delete it), or end(); one pass over the C cursor.
    [[nodiscard]] const_iterator find(const T& probe) const noexcept {
        const_iterator position = begin();
        for (; position != end(); ++position) {
            if (detail::rank_compare(rank(), *position, probe) == 0) {
                break;
            }
        }
        return position;
    }
    [[nodiscard]] bool contains(const T& probe) const noexcept {
        return find(probe) != end();
    }
    // Exchanges the queues, each with its items and its rank.
    void swap(queue& other) noexcept {
        raw_.swap(other.raw_);
        if constexpr (!stateless_rank) {
            this->kept_rank.swap(other.kept_rank);
        }
    }
    friend void swap(queue& first, queue& second) noexcept {
        first.swap(second);
    }
    [[nodiscard]] size_type size() const noexcept {
        return static_cast<size_type>(::queue_size(raw_.get()));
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
    // Installs the trampolines, and keeps a rank with state where the C
    // queue's comparison data can reach it; without memory for that the
    // facade becomes a null queue.
    void install(Rank&& rank_object) noexcept {
        if constexpr (stateless_rank) {
            static_cast<void>(rank_object);
            ::queue_set_compare(raw_.get(), &compare_items);
        } else {
            if (raw_ == nullptr) {
                return;
            }
            this->kept_rank.reset(new (std::nothrow) Rank(std::move(rank_object)));
            if (this->kept_rank == nullptr) {
                raw_.reset();
                return;
            }
            ::queue_set_compare_data(raw_.get(), &compare_items_with, this->kept_rank.get());
        }
        ::queue_set_release(raw_.get(), &release_item);
    }
    // The rank to compare with: made afresh, or the kept one (present
    // whenever the queue holds an item).
    [[nodiscard]] decltype(auto) rank() const noexcept {
        if constexpr (stateless_rank) {
            return Rank{};
        } else {
            return static_cast<const Rank&>(*this->kept_rank);
        }
    }

    // The queue calls these with items that are all T objects made by new.
    static std::int32_t compare_items(const void* first, const void* second) noexcept {
        return detail::rank_compare(Rank{}, *static_cast<const T*>(first),
                                    *static_cast<const T*>(second));
    }
    static std::int32_t compare_items_with(const void* first, const void* second,
                                           void* rank) noexcept {
        return detail::rank_compare(*static_cast<const Rank*>(rank), *static_cast<const T*>(first),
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
    template <typename... Args>
    static T* new_item(Args&&... args) noexcept(detail::nothrow_make<T, Args&&...>()) {
        if constexpr (std::is_constructible<T, Args...>::value) {
            return new (std::nothrow) T(std::forward<Args>(args)...);
        } else {
            return new (std::nothrow) T{std::forward<Args>(args)...};
        }
    }
    // Null when there is no memory for the item, std::bad_alloc from its
    // constructor included; new(std::nothrow) frees the storage of a T
    // whose constructor throws.
    template <typename... Args>
    static std::unique_ptr<T> make_item(Args&&... args) noexcept(
        detail::nothrow_make<T, Args&&...>()) {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
        if constexpr (!detail::nothrow_make<T, Args&&...>()) {
            try {
                return std::unique_ptr<T>(new_item(std::forward<Args>(args)...));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
#endif
        return std::unique_ptr<T>(new_item(std::forward<Args>(args)...));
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
