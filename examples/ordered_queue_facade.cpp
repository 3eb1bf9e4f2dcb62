// A to-do list on the typed facade: tasks ranked by urgency, read from
// standard input one command a line:
//   + PRIORITY NAME   add a task (1 is the most urgent)
//   - PRIORITY        drop every task of that priority
//   ?                 list the tasks, most urgent first
//   !                 show the most urgent task, leaving it queued
//   = PRIORITY        tell whether a task of that priority is queued
//   >                 take the most urgent task
// Build: c++ -std=c++17 ordered_queue_facade.cpp $(pkg-config --cflags --libs ordered_queue)
#include <cstdint>
#include <iostream>
#include <memory>
#include <queue/ordered_queue.hpp>
#include <sstream>
#include <string>
#include <utility>

namespace {

struct Task {
    std::int32_t priority;
    std::string name;
};

// The lower number ranks ahead; tasks of one priority rank equal, so that
// an erase probe needs only the priority, and the newest of them comes first.
struct MostUrgentFirst {
    std::int32_t operator()(const Task& first, const Task& second) const {
        if (first.priority == second.priority) {
            return 0;
        }
        return first.priority < second.priority ? 1 : -1;
    }
};

using TaskQueue = ordered_queue::queue<Task, MostUrgentFirst>;

void run_command(TaskQueue& tasks, const std::string& line) {
    std::istringstream words(line);
    char command = '\0';
    Task task{0, ""};
    words >> command;
    if (command == '+' && words >> task.priority && std::getline(words >> std::ws, task.name)) {
        auto item = std::make_unique<Task>(std::move(task));
        if (tasks.insert(std::move(item))) {
            std::cout << "added: " << tasks.size() << " to do\n";
        } else {
            // Refused, so insert did not move from it: the task is still ours.
            std::cout << "not added: " << item->name << '\n';  // NOLINT(bugprone-use-after-move)
        }
    } else if (command == '-' && words >> task.priority) {
        const bool dropped = tasks.erase(task);
        std::cout << (dropped ? "dropped priority " : "nothing of priority ") << task.priority
                  << '\n';
    } else if (command == '?') {
        for (const Task& queued : tasks) {
            std::cout << "  " << queued.priority << ' ' << queued.name << '\n';
        }
    } else if (command == '!') {
        const Task* first = tasks.front();  // null when there is none
        std::cout << (first != nullptr ? "first: " + first->name : std::string("nothing to do"))
                  << '\n';
    } else if (command == '=' && words >> task.priority) {
        std::cout << "priority " << task.priority << (tasks.contains(task) ? ": queued" : ": none")
                  << '\n';
    } else if (command == '>') {
        const std::unique_ptr<Task> next = tasks.pop();
        std::cout << (next != nullptr ? "next: " + next->name : std::string("nothing to do"))
                  << '\n';
    } else {
        std::cout << "unknown: " << line << '\n';
    }
}

}  // namespace

int main() {
    TaskQueue tasks;
    if (!tasks) {
        std::cerr << "no memory for the queue\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        run_command(tasks, line);
    }
    std::cout << tasks.size() << " left\n";
    return 0;  // the queue deletes the tasks that are left
}
