// The reference that the integer queue's model tests (the unit test and
// the fuzz target) run beside the queue: its values head first, each with
// whether it came by insert, changed by the queue's rules, an insert placed
// by a plain scan from the head. Nothing here needs GoogleTest.
#ifndef TESTS_SUPPORT_INT_MODEL_H
#define TESTS_SUPPORT_INT_MODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct IntModelEntry {
    std::int32_t value;
    bool inserted;  // it came by insert
};

// Appends the value (a push), or, for an insert, links it in front of the
// first stored value that is not greater.
inline void int_model_entries_add(std::vector<IntModelEntry>& entries, std::int32_t value,
                                  bool insert) {
    std::size_t position = entries.size();
    if (insert) {
        position = 0;
        while (position < entries.size() && entries[position].value > value) {
            ++position;
        }
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), {value, insert});
}

// Removes every entry of the value; whether there was one.
inline bool int_model_entries_erase(std::vector<IntModelEntry>& entries, std::int32_t value) {
    std::vector<IntModelEntry> kept;
    for (const IntModelEntry& entry : entries) {
        if (entry.value != value) {
            kept.push_back(entry);
        }
    }
    const bool removed = kept.size() != entries.size();
    entries.swap(kept);
    return removed;
}

// The values head first.
inline std::vector<std::int32_t> int_model_entries_values(
    const std::vector<IntModelEntry>& entries) {
    std::vector<std::int32_t> values;
    values.reserve(entries.size());
    for (const IntModelEntry& entry : entries) {
        values.push_back(entry.value);
    }
    return values;
}

// Of each entry, head first, whether it came by insert: what the index
// check (skip_check_index) takes.
inline std::vector<bool> int_model_entries_inserted(const std::vector<IntModelEntry>& entries) {
    std::vector<bool> inserted;
    inserted.reserve(entries.size());
    for (const IntModelEntry& entry : entries) {
        inserted.push_back(entry.inserted);
    }
    return inserted;
}

#endif
