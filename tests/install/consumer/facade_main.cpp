// Uses every operation of the installed typed facade,
// <queue/ordered_queue.hpp>, checks each result against the documented
// rule, ties and the order of equal items included, and exits non-zero
// naming each wrong result.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <queue/ordered_queue.hpp>
#include <string>
#include <utility>

namespace {

bool failed = false;

void check(bool ok, const char* what) {
    if (!ok) {
        failed = true;
        static_cast<void>(std::fprintf(stderr, "queue_facade_consumer: wrong result: %s\n", what));
    }
}

// The tags of the items whose destructor ran, in that order.
std::string deleted;

// An item: a key that ranks it and a tag that tells equal keys apart.
struct Cell {
    Cell(int cell_key, char cell_tag) : key(cell_key), tag(cell_tag) {}
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    Cell(Cell&&) = delete;
    Cell& operator=(Cell&&) = delete;
    ~Cell() {
        deleted += tag;
    }
    int key;
    char tag;
};
bool operator<(const Cell& first, const Cell& second) {
    return first.key < second.key;
}

// The lesser key ahead; a three-way result of the caller's own.
struct LesserFirst {
    int operator()(const Cell& first, const Cell& second) const {
        return second.key - first.key;
    }
};

template <typename Queue>
std::string tags_of(const Queue& queue) {
    std::string tags;
    for (const Cell& cell : queue) {
        tags += cell.tag;
    }
    std::string again;
    for (auto position = queue.cbegin(); position != queue.cend(); position++) {
        again += position->tag;
    }
    return tags == again ? tags : "(begin and cbegin disagree)";
}

enum class How { push, insert };

// Adds a new cell; true when the queue took it and the caller's pointer is
// null.
template <typename Queue>
bool add(Queue& queue, How how, int key, char tag) {
    auto cell = std::make_unique<Cell>(key, tag);
    const bool taken = how == How::push ? queue.push(std::move(cell))
                                        : queue.insert(std::move(cell));
    return taken && cell == nullptr;
}

using Additions = std::pair<int, char>[];

void default_rank_works() {
    using Queue = ordered_queue::queue<Cell>;
    Queue queue;
    // NOLINTNEXTLINE(readability-container-size-empty): size() is checked as well as empty()
    check(queue.valid() && static_cast<bool>(queue) && queue.empty() && queue.size() == 0 &&
              queue.begin() == queue.end(),
          "a new queue is valid and empty");
    // greater_first: the greater key ahead; equal keys newest first; push
    // appends whatever the rank.
    for (const auto& [key, tag] : Additions{{5, 'a'}, {3, 'b'}, {5, 'c'}, {7, 'd'}, {3, 'e'}}) {
        check(add(queue, How::insert, key, tag), "insert takes the item");
    }
    check(tags_of(queue) == "dcaeb", "insert order: 7d 5c 5a 3e 3b");
    check(add(queue, How::push, 9, 'f') && add(queue, How::push, 5, 'g'), "push takes the item");
    check(tags_of(queue) == "dcaebfg" && queue.size() == 7 && !queue.empty(),
          "push appends: 7d 5c 5a 3e 3b 9f 5g");
    check(std::distance(queue.begin(), queue.end()) == 7, "iteration visits every item");

    // erase deletes every equal item head to tail; the probe stays the caller's.
    deleted.clear();
    {
        const Cell probe(5, '?');
        check(queue.erase(probe) && deleted == "cag" && tags_of(queue) == "debf",
              "erase of 5 deletes 5c 5a 5g, head to tail");
    }
    deleted.clear();
    {
        const Cell probe(6, '?');
        check(!queue.erase(probe) && deleted.empty() && tags_of(queue) == "debf",
              "erase of an absent key deletes nothing");
    }

    std::unique_ptr<Cell> head = queue.pop();
    check(head != nullptr && head->tag == 'd' && tags_of(queue) == "ebf", "pop hands back 7d");
    deleted.clear();
    head.reset();
    check(deleted == "d", "the popped item is the caller's");

    // A refused item stays with the caller: push and insert of a null item
    // change nothing.
    std::unique_ptr<Cell> none;
    check(!queue.push(std::move(none)) && !queue.insert(std::move(none)) && queue.size() == 3,
          "a null item is refused");

    // Moved: the target holds the items, the source is a null queue that
    // refuses items and leaves them with the caller.
    Queue moved(std::move(queue));
    check(tags_of(moved) == "ebf", "the moved-to queue holds the items");
    // NOLINTBEGIN(bugprone-use-after-move, clang-analyzer-cplusplus.Move): tested
    // NOLINTNEXTLINE(readability-container-size-empty): size() is checked as well as empty()
    check(!queue.valid() && !static_cast<bool>(queue) && queue.empty() && queue.size() == 0 &&
              queue.begin() == queue.end() && queue.pop() == nullptr && !queue.erase(Cell(3, '?')),
          "a moved-from queue is a null queue");
    auto refused = std::make_unique<Cell>(1, 'r');
    check(!queue.push(std::move(refused)) && refused != nullptr && refused->tag == 'r',
          "a moved-from queue refuses a push; the caller keeps the item");
    check(!queue.insert(std::move(refused)) && refused != nullptr,
          "a moved-from queue refuses an insert; the caller keeps the item");
    queue.clear();
    // NOLINTEND(bugprone-use-after-move, clang-analyzer-cplusplus.Move)

    // Move assignment deletes the target's own items first.
    Queue assigned;
    check(add(assigned, How::insert, 4, 'x'), "insert into the assigned queue");
    deleted.clear();
    assigned = std::move(moved);
    check(deleted == "x" && tags_of(assigned) == "ebf", "move assignment replaces the items");

    // clear deletes head to tail and leaves the queue usable.
    deleted.clear();
    assigned.clear();
    check(deleted == "ebf" && assigned.empty() && assigned.valid(), "clear deletes head to tail");
    check(add(assigned, How::insert, 1, 'y') && add(assigned, How::insert, 2, 'z') &&
              tags_of(assigned) == "zy",
          "usable after clear");
    deleted.clear();
}

void own_rank_works() {
    using Queue = ordered_queue::queue<Cell, LesserFirst>;
    deleted.clear();
    {
        Queue queue;
        for (const auto& [key, tag] : Additions{{4, 'a'}, {2, 'b'}, {4, 'c'}, {1, 'd'}}) {
            check(add(queue, How::insert, key, tag), "insert by the own rank");
        }
        check(tags_of(queue) == "dbca", "own rank: 1d 2b 4c 4a");
        deleted.clear();
        {
            const Cell probe(4, '?');
            check(queue.erase(probe) && deleted == "ca" && tags_of(queue) == "db",
                  "erase by the own rank");
        }
        deleted.clear();
    }
    check(deleted == "db", "the destructor deletes the rest, head to tail");
}

}  // namespace

int main() {
    default_rank_works();
    own_rank_works();
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
