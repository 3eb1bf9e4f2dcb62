// ordered_queue::queue<T, Rank>: a typed, owning C++17 facade over the C
// interface of ordered_queue.h. Header-only and thin: every operation is one
// call of the C function of the same name, so behaviour, costs and failure
// results are the C interface's own.
//
// - Items are T objects on the heap, made with new and owned through
//   std::unique_ptr. push and insert take an item; when they refuse it, the
//   caller's unique_ptr still holds it. pop hands the head item back (null
//   when there is none). erase compares a probe, which it never keeps.
// - Rank is a stateless comparator type with the meaning of a CompareFn:
//   Rank{}(first, second) positive when first ranks ahead (nearer the head),
//   zero when equal, negative when behind. greater_first<T>, the default,
//   ranks the greater value ahead by T's operator<. It is installed through
//   a static trampoline, so each comparison costs one indirect call, as a
//   hand-written CompareFn does.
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

template <typename T, typename Rank = greater_first<T>>
class queue {
    static_assert(std::is_empty<Rank>::value && std::is_default_constructible<Rank>::value,
                  "Rank must be a stateless comparator type");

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
            return *static_cast<const T*>(queue_node_item(node_));
        }
        pointer operator->() const noexcept {
            return static_cast<const T*>(queue_node_item(node_));
        }
        const_iterator& operator++() noexcept {
            node_ = queue_next(node_);
            return *this;
        }
        // The standard iterators' form, a plain value: a const one would
        // only stop it from being moved.
        const_iterator operator++(int) noexcept {  // NOLINT(cert-dcl21-cpp)
            const_iterator before = *this;
            node_ = queue_next(node_);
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

    // An empty queue with both trampolines installed; check valid().
    queue() noexcept : raw_(queue_create()) {
        queue_set_compare(raw_, &compare_items);
        queue_set_release(raw_, &release_item);
    }
    ~queue() {
        queue_destroy(raw_);
    }
    queue(const queue&) = delete;
    queue& operator=(const queue&) = delete;
    // The source is left as a null queue.
    queue(queue&& other) noexcept : raw_(other.raw_) {
        other.raw_ = nullptr;
    }
    queue& operator=(queue&& other) noexcept {
        if (this != &other) {
            queue_destroy(raw_);
            raw_ = other.raw_;
            other.raw_ = nullptr;
        }
        return *this;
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
    // still holds it.
    bool push(std::unique_ptr<T>&& item) noexcept {
        return adopt(queue_push(raw_, item.get()), item);
    }
    // Links the item in front of the first one that does not rank ahead of
    // it, so equal items pop newest first. Results as for push.
    bool insert(std::unique_ptr<T>&& item) noexcept {
        return adopt(queue_insert(raw_, item.get()), item);
    }
    // The head item, now the caller's; null when the queue is empty.
    std::unique_ptr<T> pop() noexcept {
        return std::unique_ptr<T>(static_cast<T*>(queue_pop(raw_)));
    }
    // Deletes every item that ranks equal to the probe; true when any was.
    bool erase(const T& probe) noexcept {
        return queue_erase(raw_, &probe);
    }
    // Deletes every item; the queue stays usable.
    void clear() noexcept {
        queue_clear(raw_);
    }
    [[nodiscard]] size_type size() const noexcept {
        return queue_size(raw_);
    }
    [[nodiscard]] bool empty() const noexcept {
        return queue_size(raw_) == 0;
    }

    [[nodiscard]] const_iterator begin() const noexcept {
        return const_iterator(queue_first(raw_));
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
        return static_cast<std::int32_t>(
            Rank{}(*static_cast<const T*>(first), *static_cast<const T*>(second)));
    }
    static void release_item(void* item) noexcept {
        delete static_cast<T*>(item);
    }
    // Hands the item over to the queue when the C call accepted it.
    static bool adopt(bool accepted, std::unique_ptr<T>& item) noexcept {
        if (accepted) {
            static_cast<void>(item.release());
        }
        return accepted;
    }

    Queue* raw_;
};

}  // namespace ordered_queue

#endif
