// Deliberately independent of drivers/ and tests/: its own statement of the rules, for reference.
// BASELINE FOR MEASUREMENT ONLY, NOT A PRODUCT. A throwaway text program
// written the literal way: every byte is read with fscanf(stdin, "%c", ...),
// every trace line with a value is written with printf and every fixed line
// with puts, and the character tests are <cctype>'s. It runs on the same
// ordered_queue as text_driver and writes the same transcript, so the
// benchmark runner can show in instruction counts what text_driver's own
// reading and writing saves. It is built with the benchmarks and installed
// nowhere.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "queue/ordered_queue.h"

namespace {

constexpr int kTextCapacity = 128;

// 1 with a byte in *byte, EOF at end of input, as fscanf reports them.
int literal_read_byte(char* byte) {
    return std::fscanf(stdin, "%c", byte);
}

bool literal_is_space(char byte) {
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

// The word-reading rule: one white-space separator, then bytes up to a
// white-space byte, a byte of 0x80 or above, or the 129th byte, which is
// consumed and not stored; the word needs a byte after it.
char* literal_read_word() {
    auto* buffer = static_cast<char*>(std::malloc(kTextCapacity + 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    char byte = 0;
    if (literal_read_byte(&byte) != 1 || !literal_is_space(byte)) {
        std::free(buffer);
        return nullptr;
    }
    int stored = 0;
    for (;;) {
        if (literal_read_byte(&byte) != 1) {
            std::free(buffer);
            return nullptr;
        }
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x80 || literal_is_space(byte) || stored == kTextCapacity) {
            break;
        }
        buffer[stored++] = byte;
    }
    if (stored == 0) {
        std::free(buffer);
        return nullptr;
    }
    buffer[stored] = '\0';
    return buffer;
}

std::int32_t literal_compare(const void* first, const void* second) {
    return std::strcmp(static_cast<const char*>(first), static_cast<const char*>(second));
}

void literal_release(void* item) {
    std::free(item);
}

void literal_report(const char* message) {
    if (write(STDERR_FILENO, message, std::strlen(message)) < 0) {
    }
}

void literal_add(Queue* queue, bool (*add)(Queue*, void*), const char* format) {
    char* item = literal_read_word();
    if (item == nullptr) {
        return;
    }
    const bool accepted = add(queue, item);
    std::printf(format, item, accepted ? 1 : 0);
    if (!accepted) {
        std::free(item);
    }
}

void literal_erase(Queue* queue) {
    char* probe = literal_read_word();
    if (probe == nullptr) {
        return;
    }
    const bool removed = queue_erase(queue, probe);
    std::printf("QUEUE ERASE '%s' RETURN VALUE %i\n", probe, removed ? 1 : 0);
    std::free(probe);
}

void literal_pop(Queue* queue) {
    auto* item = static_cast<char*>(queue_pop(queue));
    if (item == nullptr) {
        std::puts("QUEUE POP VALUE 'NULL'");
        return;
    }
    std::printf("QUEUE POP VALUE '%s'\n", item);
    std::free(item);
}

void literal_print(const Queue* queue) {
    const std::int32_t size = queue_size(queue);
    for (std::int32_t position = 0; position < size; ++position) {
        const auto* item = static_cast<const char*>(queue_item_at(queue, position));
        if (item == nullptr) {
            std::printf("QUEUE PRINT ITEM[%d] = 'NULL'\n", position);
        } else {
            std::printf("QUEUE PRINT ITEM[%d] = '%s'\n", position, item);
        }
    }
}

}  // namespace

int main() {
    Queue* queue = queue_create();
    if (queue != nullptr) {
        queue_set_release(queue, literal_release);
        queue_set_compare(queue, literal_compare);
    }
    int status = 0;
    char byte = 0;
    for (;;) {
        const int read = literal_read_byte(&byte);
        if (read < 0) {
            break;
        }
        if (read == 0) {
            literal_report("ERROR: Unexpected input\n");
            status = 100;
            break;
        }
        if (literal_is_space(byte)) {
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(byte)) == 0) {
            literal_report("ERROR: Unexpected non-aplha character\n");
            status = 101;
            break;
        }
        if (byte == 'q') {
            std::puts("EXIT");
            break;
        }
        bool known = true;
        switch (byte) {
            case 'a':
                literal_add(queue, queue_push, "QUEUE PUSH '%s' RETURN VALUE %i\n");
                break;
            case 'i':
                literal_add(queue, queue_insert, "QUEUE INSERT '%s' RETURN VALUE %i\n");
                break;
            case 'r':
                literal_erase(queue);
                break;
            case 'g':
                literal_pop(queue);
                break;
            case 'p':
                literal_print(queue);
                break;
            case 's':
                std::printf("QUEUE SIZE: %d\n", queue_size(queue));
                break;
            case 'c':
                std::puts("QUEUE CLEAR");
                queue_clear(queue);
                break;
            default:
                known = false;
                break;
        }
        if (!known) {
            literal_report("ERROR: unknown command, terminate parsing\n");
            status = 102;
            break;
        }
    }
    queue_clear(queue);
    std::free(queue);
    return status;
}
