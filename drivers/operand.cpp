#include "drivers/operand.h"

#include <climits>
#include <cstdint>

#include "drivers/char_class.h"
#include "drivers/text_item.h"

namespace {

constexpr bool ends_word(int byte) {
    return byte >= 0x80 || char_is_space(byte);
}

}  // namespace

bool operand_read_word(std::FILE* in, char* buffer) {
    int byte = getc_unlocked(in);
    if (byte == EOF || !char_is_space(byte)) {
        return false;
    }
    int stored = 0;
    byte = getc_unlocked(in);
    while (byte != EOF && !ends_word(byte) && stored < TEXT_CAPACITY) {
        buffer[stored++] = static_cast<char>(byte);
        byte = getc_unlocked(in);
    }
    // A word counts only once a byte after it has ended it.
    if (byte == EOF || stored == 0) {
        return false;
    }
    buffer[stored] = '\0';
    return true;
}

bool operand_read_int(std::FILE* in, std::int32_t* value) {
    int byte = getc_unlocked(in);
    while (char_is_space(byte)) {
        byte = getc_unlocked(in);
    }
    if (byte == EOF) {
        return false;
    }
    if (byte < '1' || byte > '9') {
        // Signs, prefixes and leading zeros: the library's own conversion
        // decides, with the one byte looked at put back. Pushing back the
        // byte just read always succeeds, so its result needs no check.
        static_cast<void>(ungetc(byte, in));
        int converted = 0;
        if (std::fscanf(in, "%i", &converted) != 1 || ferror_unlocked(in) != 0) {
            return false;
        }
        *value = converted;
        return true;
    }
    // A plain unsigned decimal, converted as "%i" does: through a long that
    // saturates at LONG_MAX, then narrowed to int (modulo 2^32, as g++ and
    // clang++ define it).
    constexpr unsigned long kLimit = LONG_MAX;
    // No number of up to 18 digits reaches LONG_MAX, so only later digits
    // need the saturating step.
    constexpr int kSafeDigits = 18;
    unsigned long number = 0;
    int digits = 0;
    do {
        const auto digit = static_cast<unsigned long>(byte - '0');
        if (++digits <= kSafeDigits) {
            number = number * 10 + digit;
        } else {
            number = number > (kLimit - digit) / 10 ? kLimit : number * 10 + digit;
        }
        byte = getc_unlocked(in);
    } while (byte >= '0' && byte <= '9');
    if (byte != EOF) {
        static_cast<void>(ungetc(byte, in));
    } else if (ferror_unlocked(in) != 0) {
        return false;
    }
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return true;
}
