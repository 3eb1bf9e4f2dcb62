#include <cstdlib>
#include <cstring>

#include "drivers/io/operand.h"
#include "drivers/item_driver.h"
#include "drivers/pair_item.h"
#include "drivers/programs.h"

PairItem* read_pair_item(std::FILE* in, bool* key_out_of_range) {
    *key_out_of_range = false;
    auto* text = static_cast<char*>(std::malloc(TEXT_BUFFER_SIZE));
    if (text == nullptr) {
        return nullptr;
    }
    std::int32_t key = 0;
    const OperandInt key_read = operand_read_int_on_sound_stream(in, &key);
    if (key_read != OPERAND_INT_READ || !operand_read_word_on_sound_stream(in, text)) {
        *key_out_of_range = key_read == OPERAND_INT_OUT_OF_RANGE;
        std::free(text);
        return nullptr;
    }
    // The record comes last, so no failure above can leave one behind.
    auto* pair = static_cast<PairItem*>(std::malloc(sizeof(PairItem)));
    if (pair == nullptr) {
        std::free(text);
        return nullptr;
    }
    pair->key = key;
    pair->text = text;
    return pair;
}

std::int32_t compare_pair_items(const void* first, const void* second) {
    const auto* a = static_cast<const PairItem*>(first);
    const auto* b = static_cast<const PairItem*>(second);
    if (a->key != b->key) {
        return a->key > b->key ? 1 : -1;
    }
    return std::strcmp(a->text, b->text);
}

void release_pair_item(void* item) {
    if (item == nullptr) {
        return;
    }
    auto* pair = static_cast<PairItem*>(item);
    std::free(pair->text);
    std::free(pair);
}

// The longest pair, with the most negative key and a full word, must fit in
// what an ItemWriter may write.
static_assert(sizeof "(-2147483648, '')" - 1 + TEXT_CAPACITY <= TRACE_ITEM_CAPACITY,
              "a pair's trace text outgrows TRACE_ITEM_CAPACITY");

char* write_pair_item(char* cursor, const void* item) {
    const auto* pair = static_cast<const PairItem*>(item);
    *cursor++ = '(';
    cursor = trace_put_int(cursor, pair->key);
    *cursor++ = ',';
    *cursor++ = ' ';
    cursor = trace_put_quoted(cursor, pair->text);
    *cursor++ = ')';
    return cursor;
}

namespace {

// A pair that cannot be read drops its command; a key out of range ends the
// run, as an integer operand's does in the integer programs.
OperandResult read_pair_operand(std::FILE* in, void** item) {
    bool key_out_of_range = false;
    *item = read_pair_item(in, &key_out_of_range);
    if (*item != nullptr) {
        return OPERAND_READ;
    }
    return key_out_of_range ? OPERAND_NOT_PARSED : OPERAND_DROPPED;
}

// A probe is an item like any other, released after the erase.
constexpr ItemKind kPairKind = {
    read_pair_operand,   // read_item
    read_pair_operand,   // read_probe
    release_pair_item,   // release_probe
    release_pair_item,   // release
    compare_pair_items,  // compare
    write_pair_item,     // write
};

}  // namespace

const ProgramUsage pair_driver_usage = {
    "pair_driver",                                      // program
    "(key, word) pairs, ordered by key, then by word",  // items
    "KEY WORD",                                         // operand
    "KEY: an integer (decimal, 0x hexadecimal or 0 octal); WORD as in text_driver,\n"
    "1 to 128 bytes after exactly one white-space byte.",
    "  103  a key beyond the signed 32-bit range\n",  // integer_exit
};

int pair_driver_run(DriverIo* io) {
    return item_driver_run<kPairKind>(io);
}
