// Helpers shared by the tests of the word and pair item functions.
#ifndef TESTS_SUPPORT_ITEM_CASES_H
#define TESTS_SUPPORT_ITEM_CASES_H

#include <cstddef>
#include <cstring>
#include <string>

// Called through a volatile pointer so that the reference value is the
// library's run-time result, not one the compiler folded to -1, 0 or 1.
inline int (*volatile item_library_strcmp)(const char*, const char*) = std::strcmp;

inline int item_sign(int value) {
    if (value == 0) {
        return 0;
    }
    return value > 0 ? 1 : -1;
}

// A string of the bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
std::string item_bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A word of exactly the cap whose last byte differs from the others.
inline std::string item_word_128() {
    std::string word;
    for (int i = 0; i < 8; ++i) {
        word += "0123456789abcdef";
    }
    return word;
}

#endif
