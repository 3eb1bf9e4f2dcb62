// The text item kind of text_driver: the comparison passes strcmp's value on
// unchanged (bytes unsigned, no folding), the release accepts null, and the
// reader follows the word-reading rule: its result, the bytes it stored, the
// one allocation it makes and the first byte it leaves unread.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/text_item.h"
#include "tests/support/fail_alloc.h"
#include "tests/support/item_cases.h"

namespace {

struct TextCompareCase {
    const char* name;
    const char* first;
    const char* second;
    int sign;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TextCompareCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr TextCompareCase kTextCompareCases[] = {
    {"equal", "apple", "apple", 0},
    {"both_empty", "", "", 0},
    {"empty_first", "", "a", -1},
    {"empty_second", "a", "", 1},
    {"first_byte_decides", "b", "abc", 1},
    {"later_byte_decides", "abc", "abd", -1},
    {"prefix_ranks_behind", "ab", "abc", -1},
    {"longer_ranks_ahead", "abc", "ab", 1},
    {"upper_case_smaller", "Apple", "apple", -1},
    {"del_above_letters", "\x7f", "a", 1},
    {"bytes_unsigned", "\x80", "\x7f", 1},
    {"byte_ff_highest", "a", "\xff", -1},
};

class TextItemCompare : public testing::TestWithParam<TextCompareCase> {};

TEST_P(TextItemCompare, PassesStrcmpOn) {
    const TextCompareCase& c = GetParam();
    const std::int32_t result = compare_text_items(c.first, c.second);
    EXPECT_EQ(item_sign(result), c.sign);
    EXPECT_EQ(result, item_library_strcmp(c.first, c.second));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextItemCompare, testing::ValuesIn(kTextCompareCases),
                         [](const testing::TestParamInfo<TextCompareCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TextItemRelease, NullIsIgnoredAndABufferIsFreed) {
    // A dereference crashes here; a leak or double free shows under ASan.
    release_text_item(nullptr);
    std::string input = " word\n";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    char* item = read_text_item(in);
    (void)std::fclose(in);  // read only: nothing to lose
    ASSERT_NE(item, nullptr);
    release_text_item(item);
}

// `input` is what follows the command letter.
struct TextReadCase {
    const char* name;
    std::string input;
    bool yields;
    std::string stored;  // the word's bytes before the terminating NUL
    int next;            // the first byte left unread, or EOF
};

void PrintTo(const TextReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<TextReadCase>& text_read_cases() {
    static const std::vector<TextReadCase> cases = {
        {"space_then_line_feed", " apple\nZ", true, "apple", 'Z'},
        {"line_feed_separator", "\napple\n", true, "apple", EOF},
        {"tab_then_carriage_return", "\tw\rZ", true, "w", 'Z'},
        {"vertical_tab_then_form_feed", "\vw\fZ", true, "w", 'Z'},
        {"space_ends_word", " a b", true, "a", 'b'},
        {"odd_bytes_stored", " it's\"\x01\x7f~\n", true, "it's\"\x01\x7f~", EOF},
        {"high_byte_ends_word", " caf\xc3\xa9", true, "caf", 0xc3},
        {"nul_inside", item_bytes(" ab\0cd\nZ"), true, item_bytes("ab\0cd"), 'Z'},
        {"nul_first", item_bytes(" \0\n"), true, item_bytes("\0"), EOF},
        {"cap_128", " " + item_word_128() + "\nZ", true, item_word_128(), 'Z'},
        // The byte after a full word ends it: white space is consumed, any
        // other byte stays.
        {"cap_129th_byte_space", " " + item_word_128() + " Z", true, item_word_128(), 'Z'},
        {"cap_129th_byte_letter", " " + item_word_128() + "YZ", true, item_word_128(), 'Y'},
        {"cap_129th_byte_high", " " + item_word_128() + "\xe9Z", true, item_word_128(), 0xe9},
        {"cap_129th_byte_nul", item_bytes(" ") + item_word_128() + item_bytes("\0Z"), true,
         item_word_128(), 0},
        {"letter_separator", "sapple\n", false, "", 'a'},
        {"high_byte_separator", "\x80x", false, "", 'x'},
        {"second_space", "  x", false, "", 'x'},
        {"line_feed_after_separator", " \nx", false, "", 'x'},
        {"high_byte_after_separator", " \x80x", false, "", 0x80},
        {"empty_input", "", false, "", EOF},
        {"eof_after_separator", " ", false, "", EOF},
        // End of input ends a word as white space would.
        {"eof_right_after_word", " abc", true, "abc", EOF},
        {"eof_right_after_128_bytes", " " + item_word_128(), true, item_word_128(), EOF},
        {"eof_right_after_129_bytes", " " + item_word_128() + "Y", true, item_word_128(), 'Y'},
    };
    return cases;
}

class TextItemRead : public testing::TestWithParam<TextReadCase> {};

TEST_P(TextItemRead, FollowsTheWordRule) {
    const TextReadCase& c = GetParam();
    std::string input = c.input;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    fail_alloc_reset();
    char* item = read_text_item(in);
    const long allocations = fail_alloc_count();
    const int next = std::getc(in);
    (void)std::fclose(in);  // read only: nothing to lose

    // The buffer is allocated before anything is read, whatever follows.
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(next, c.next);
    if (!c.yields) {
        EXPECT_EQ(item, nullptr);
        return;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item, c.stored.size()), c.stored);
    EXPECT_EQ(item[c.stored.size()], '\0');
    release_text_item(item);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextItemRead, testing::ValuesIn(text_read_cases()),
                         [](const testing::TestParamInfo<TextReadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TextItemReadFailure, BufferFailureReadsNothing) {
    std::string input = " apple\n";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    fail_alloc_at(1);
    char* item = read_text_item(in);
    const long failures = fail_alloc_failures();
    fail_alloc_reset();
    const int next = std::getc(in);
    (void)std::fclose(in);  // read only: nothing to lose

    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(next, ' ');
}

}  // namespace
