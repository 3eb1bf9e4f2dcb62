#include <cstdlib>
#include <cstring>

#include "drivers/item_driver.h"
#include "drivers/operand.h"
#include "drivers/programs.h"
#include "drivers/text_item.h"

char* read_text_item(std::FILE* in) {
    // Allocated at full size before reading, since the length is unknown.
    auto* buffer = static_cast<char*>(std::malloc(TEXT_CAPACITY + 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    if (!operand_read_word(in, buffer)) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

std::int32_t compare_text_items(const void* first, const void* second) {
    return std::strcmp(static_cast<const char*>(first), static_cast<const char*>(second));
}

void release_text_item(void* item) {
    std::free(item);
}

char* write_text_item(char* cursor, const void* item) {
    return trace_put_quoted(cursor, static_cast<const char*>(item));
}

namespace {

// Items and probes alike; an unreadable word drops the command.
OperandResult read_text_operand(std::FILE* in, void** item) {
    *item = read_text_item(in);
    return *item != nullptr ? OPERAND_READ : OPERAND_DROPPED;
}

constexpr ItemKind kTextKind = {
    read_text_operand, read_text_operand,  release_text_item,
    release_text_item, compare_text_items, write_text_item,
};

}  // namespace

int text_driver_run(const DriverIo* io) {
    return item_driver_run(&kTextKind, io);
}
