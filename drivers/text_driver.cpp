#include <cstdlib>
#include <cstring>

#include "drivers/io/operand.h"
#include "drivers/item_driver.h"
#include "drivers/programs.h"
#include "drivers/text_item.h"

char* read_text_item(std::FILE* in) {
    // Allocated at full size before reading, since the length is unknown.
    auto* buffer = static_cast<char*>(std::malloc(TEXT_BUFFER_SIZE));
    if (buffer == nullptr) {
        return nullptr;
    }
    if (!operand_read_word_on_sound_stream(in, buffer)) {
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

// A probe is an item like any other, released after the erase.
constexpr ItemKind kTextKind = {
    item_driver_read_or_drop<read_text_item>,  // read_item
    item_driver_read_or_drop<read_text_item>,  // read_probe
    release_text_item,                         // release_probe
    release_text_item,                         // release
    compare_text_items,                        // compare
    write_text_item,                           // write
};

}  // namespace

const ProgramUsage text_driver_usage = {
    "text_driver",                  // program
    "words, ordered byte by byte",  // items
    "WORD",                         // operand
    "WORD: 1 to 128 bytes after exactly one white-space byte, ended by white space.",
    "",  // integer_exit: no integer operand
};

int text_driver_run(DriverIo* io) {
    return item_driver_run<kTextKind>(io);
}
