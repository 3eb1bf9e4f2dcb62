// Uses the installed typed facade, <queue/ordered_queue.hpp>, and exits
// non-zero, naming the first wrong result, when it misbehaves.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue/ordered_queue.hpp>
#include <string>
#include <utility>

namespace {

bool check(bool ok, const char* what) {
    if (!ok) {
        static_cast<void>(std::fprintf(stderr, "queue_facade_consumer: wrong result: %s\n", what));
    }
    return ok;
}

// Shorter words ahead; equal lengths rank equal.
struct ShorterFirst {
    int operator()(const std::string& first, const std::string& second) const {
        return static_cast<int>(second.size()) - static_cast<int>(first.size());
    }
};

}  // namespace

int main() {
    ordered_queue::queue<std::string> words;
    if (!check(words.valid(), "creation")) {
        return EXIT_FAILURE;
    }
    bool ok = true;
    for (const char* word : {"pear", "apple", "plum"}) {
        ok = check(words.insert(std::make_unique<std::string>(word)), "insert accepts") && ok;
    }
    auto fig = std::make_unique<std::string>("fig");
    ok = check(words.push(std::move(fig)) && fig == nullptr, "push takes the item") && ok;
    std::string order;
    for (const std::string& word : words) {
        order += word + ' ';
    }
    ok = check(order == "plum pear apple fig ", "greatest first, the pushed one last") && ok;
    ok = check(words.erase("apple") && words.size() == 3, "erase of apple") && ok;
    std::unique_ptr<std::string> head = words.pop();
    ok = check(head != nullptr && *head == "plum", "pop hands back plum") && ok;

    ordered_queue::queue<std::string, ShorterFirst> by_length;
    for (const char* word : {"banana", "kiwi", "fig"}) {
        ok = check(by_length.insert(std::make_unique<std::string>(word)), "insert by length") && ok;
    }
    ok = check(*by_length.begin() == "fig", "a comparator of one's own") && ok;
    ordered_queue::queue<std::string, ShorterFirst> moved(std::move(by_length));
    // NOLINTNEXTLINE(bugprone-use-after-move, clang-analyzer-cplusplus.Move): tested
    ok = check(!by_length.valid() && moved.size() == 3 && by_length.pop() == nullptr,
               "a moved-from queue is a null queue") &&
         ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
