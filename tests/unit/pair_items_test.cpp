// The pair item kind of pair_driver: keys are compared (never subtracted) and
// give exactly 1 or -1, equal keys pass strcmp's value on unchanged; the
// release accepts null and a record without text; the reader takes the key by
// "%i" and then the word by the word-reading rule, allocating the text buffer
// first and the record last, and leaves the stream at the right byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/pair_item.h"
#include "tests/support/fail_alloc.h"
#include "tests/support/item_cases.h"

namespace {

struct PairCompareCase {
    const char* name;
    std::int32_t first_key;
    const char* first_text;
    std::int32_t second_key;
    const char* second_text;
    int sign;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const PairCompareCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr PairCompareCase kPairCompareCases[] = {
    {"greater_key", 2, "a", 1, "b", 1},
    {"smaller_key", 1, "z", 2, "a", -1},
    {"negative_key", -1, "a", 0, "a", -1},
    // Each of these differences overflows a 32-bit int.
    {"min_key_vs_max_key", INT32_MIN, "a", INT32_MAX, "a", -1},
    {"max_key_vs_min_key", INT32_MAX, "a", INT32_MIN, "a", 1},
    {"min_key_vs_one", INT32_MIN, "x", 1, "x", -1},
    {"max_key_vs_minus_one", INT32_MAX, "x", -1, "x", 1},
    {"equal", 5, "a", 5, "a", 0},
    {"equal_empty_texts", 0, "", 0, "", 0},
    {"equal_keys_text_ahead", 5, "b", 5, "a", 1},
    {"equal_keys_text_behind", 5, "a", 5, "b", -1},
    {"equal_keys_prefix_behind", 5, "ab", 5, "abc", -1},
    {"equal_keys_upper_case_smaller", 5, "Apple", 5, "apple", -1},
    {"equal_keys_bytes_unsigned", 7, "\x80", 7, "\x7f", 1},
    {"equal_keys_del_above_letters", 7, "\x7f", 7, "a", 1},
};

class PairItemCompare : public testing::TestWithParam<PairCompareCase> {};

TEST_P(PairItemCompare, KeysThenTexts) {
    const PairCompareCase& c = GetParam();
    std::string first_text = c.first_text;
    std::string second_text = c.second_text;
    const PairItem first{c.first_key, first_text.data()};
    const PairItem second{c.second_key, second_text.data()};
    const std::int32_t result = compare_pair_items(&first, &second);
    if (c.first_key != c.second_key) {
        EXPECT_EQ(result, c.sign);
    } else {
        EXPECT_EQ(item_sign(result), c.sign);
        EXPECT_EQ(result, item_library_strcmp(c.first_text, c.second_text));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairItemCompare, testing::ValuesIn(kPairCompareCases),
                         [](const testing::TestParamInfo<PairCompareCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PairItemRelease, NullAndRecordWithoutText) {
    // A dereference crashes here; a leak or bad free shows under ASan.
    release_pair_item(nullptr);
    auto* pair = static_cast<PairItem*>(std::malloc(sizeof(PairItem)));
    // The analyzer takes this assertion as able to fail with pair not null,
    // and reports a leak on that return; the assertion fails only on null.
    // NOLINTNEXTLINE(clang-analyzer-unix.Malloc)
    ASSERT_NE(pair, nullptr);
    pair->key = 1;
    pair->text = nullptr;
    release_pair_item(pair);
}

// What read_pair_item makes of an operand: a pair, none (the command is
// dropped), or none for a key out of range (the run ends).
enum PairOutcome { kPair, kDropped, kKeyOutOfRange };

// `input` is what follows the command letter.
struct PairReadCase {
    const char* name;
    std::string input;
    PairOutcome outcome;
    std::int32_t key;
    std::string stored;  // the word's bytes before the terminating NUL
    int next;            // the first byte left unread, or EOF
};

void PrintTo(const PairReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<PairReadCase>& pair_read_cases() {
    static const std::vector<PairReadCase> cases = {
        {"key_and_word", " 7 apple\nZ", kPair, 7, "apple", 'Z'},
        {"no_space_before_key", "7 apple\n", kPair, 7, "apple", EOF},
        {"line_ends_before_key", "\n\t 10 fig\n", kPair, 10, "fig", EOF},
        {"line_feed_separator", " 9\nplum\nZ", kPair, 9, "plum", 'Z'},
        {"word_ended_by_tab", " 3 w\tZ", kPair, 3, "w", 'Z'},
        {"negative_hex", " -0x1F x\n", kPair, -31, "x", EOF},
        {"upper_case_hex", " 0X1f x\n", kPair, 31, "x", EOF},
        {"hex", " 0x10 x\n", kPair, 16, "x", EOF},
        {"octal", " 010 x\n", kPair, 8, "x", EOF},
        {"negative_octal", " -010 x\n", kPair, -8, "x", EOF},
        {"plus_sign", " +5 x\n", kPair, 5, "x", EOF},
        {"zero", " 0 x\n", kPair, 0, "x", EOF},
        {"int32_min", " -2147483648 x\n", kPair, INT32_MIN, "x", EOF},
        {"int32_max", " 2147483647 x\n", kPair, INT32_MAX, "x", EOF},
        {"octal_int32_max", " 017777777777 x\n", kPair, INT32_MAX, "x", EOF},
        {"hex_int32_min", " -0x80000000 x\n", kPair, INT32_MIN, "x", EOF},
        // Beyond 32 bits: no pair, every digit consumed, the word unread.
        {"decimal_2_pow_32_plus_1", " 4294967297 x\n", kKeyOutOfRange, 0, "", ' '},
        {"decimal_beyond_64_bits", " 99999999999999999999 x\n", kKeyOutOfRange, 0, "", ' '},
        {"decimal_2_pow_31", " 2147483648 x\n", kKeyOutOfRange, 0, "", ' '},
        {"decimal_below_int32_min", " -2147483649 x\n", kKeyOutOfRange, 0, "", ' '},
        {"negative_beyond_64_bits", " -99999999999999999999 x\n", kKeyOutOfRange, 0, "", ' '},
        {"octal_2_pow_31", " 020000000000 x\n", kKeyOutOfRange, 0, "", ' '},
        {"hex_2_pow_31", " 0x80000000 x\n", kKeyOutOfRange, 0, "", ' '},
        {"hex_33_bits", " 0x1FFFFFFFE x\n", kKeyOutOfRange, 0, "", ' '},
        {"hex_beyond_64_bits", " 0x10000000000000000 x\n", kKeyOutOfRange, 0, "", ' '},
        {"out_of_range_at_eof", " 4294967303", kKeyOutOfRange, 0, "", EOF},
        {"high_byte_ends_word", " 1 caf\xc3\xa9", kPair, 1, "caf", 0xc3},
        {"quote_mark", " 1 it's\n", kPair, 1, "it's", EOF},
        {"nul_inside", item_bytes(" 1 ab\0cd\nZ"), kPair, 1, item_bytes("ab\0cd"), 'Z'},
        {"nul_first", item_bytes(" 2 \0zz\n"), kPair, 2, item_bytes("\0zz"), EOF},
        {"cap_128", " 1 " + item_word_128() + "\nZ", kPair, 1, item_word_128(), 'Z'},
        {"cap_129th_byte_left", " 1 " + item_word_128() + "YZ", kPair, 1, item_word_128(), 'Y'},
        {"cap_128_at_eof", " 1 " + item_word_128(), kPair, 1, item_word_128(), EOF},
        {"two_spaces_after_key", " 7  zzz", kDropped, 0, "", 'z'},
        {"letter_after_key", " 7xs", kDropped, 0, "", 's'},
        {"high_byte_after_key", " 8\x80s", kDropped, 0, "", 's'},
        {"high_byte_after_separator", " 2 \x80s", kDropped, 0, "", 0x80},
        {"letter_for_key", "x", kDropped, 0, "", 'x'},
        {"letter_for_key_after_space", " s", kDropped, 0, "", 's'},
        {"punctuation_for_key", " !", kDropped, 0, "", '!'},
        {"empty_input", "", kDropped, 0, "", EOF},
        {"eof_after_white_space", " \n\t", kDropped, 0, "", EOF},
        {"eof_after_key", " 5", kDropped, 0, "", EOF},
        {"eof_after_separator", " 5 ", kDropped, 0, "", EOF},
        {"eof_right_after_word", " 5 word", kPair, 5, "word", EOF},
    };
    return cases;
}

class PairItemRead : public testing::TestWithParam<PairReadCase> {};

TEST_P(PairItemRead, KeyThenWord) {
    const PairReadCase& c = GetParam();
    std::string input = c.input;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    fail_alloc_reset();
    bool key_out_of_range = true;
    PairItem* pair = read_pair_item(in, &key_out_of_range);
    const long allocations = fail_alloc_count();
    const int next = std::getc(in);
    (void)std::fclose(in);  // read only: nothing to lose

    EXPECT_EQ(next, c.next);
    EXPECT_EQ(key_out_of_range, c.outcome == kKeyOutOfRange);
    if (c.outcome != kPair) {
        EXPECT_EQ(pair, nullptr);
        // Only the text buffer, which comes first; no record is made.
        EXPECT_EQ(allocations, 1);
        return;
    }
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(pair->key, c.key);
    ASSERT_NE(pair->text, nullptr);
    EXPECT_EQ(std::string(pair->text, c.stored.size()), c.stored);
    EXPECT_EQ(pair->text[c.stored.size()], '\0');
    release_pair_item(pair);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairItemRead, testing::ValuesIn(pair_read_cases()),
                         [](const testing::TestParamInfo<PairReadCase>& info) {
                             return std::string(info.param.name);
                         });

struct PairFailureCase {
    const char* name;
    long fail_at;  // 1: the text buffer, 2: the record
    int next;
};

void PrintTo(const PairFailureCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr PairFailureCase kPairFailureCases[] = {
    // Nothing has been read yet.
    {"text_buffer", 1, ' '},
    // Key and word were consumed; the buffer is released (ASan checks).
    {"record", 2, 'Z'},
};

class PairItemReadFailure : public testing::TestWithParam<PairFailureCase> {};

TEST_P(PairItemReadFailure, YieldsNoneAndLeavesNothing) {
    const PairFailureCase& c = GetParam();
    std::string input = " 7 apple\nZ";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    fail_alloc_at(c.fail_at);
    bool key_out_of_range = true;
    PairItem* pair = read_pair_item(in, &key_out_of_range);
    const long allocations = fail_alloc_count();
    const long failures = fail_alloc_failures();
    fail_alloc_reset();
    const int next = std::getc(in);
    (void)std::fclose(in);  // read only: nothing to lose

    EXPECT_EQ(pair, nullptr);
    EXPECT_FALSE(key_out_of_range);
    EXPECT_EQ(allocations, c.fail_at);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(next, c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairItemReadFailure, testing::ValuesIn(kPairFailureCases),
                         [](const testing::TestParamInfo<PairFailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
