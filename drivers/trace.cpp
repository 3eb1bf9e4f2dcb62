/*
 * Formats trace lines and records why a write of one failed. Most lines are built in a local
 * buffer: a cursor passes through the put helpers and the caller's ItemWriter, each returning
 * where the next begins, and write_line sends the finished bytes to the stream. Fixed lines skip
 * the buffer and go out through trace_line. Both routes end in note_write_failure, which fills the
 * one process-wide record that trace_take_write_error hands over and clears.
 */
#include "drivers/trace.h"

#include <cerrno>
#include <cstring>

#include "drivers/text_item.h"

namespace {

// Room for the longest line: "QUEUE PRINT ITEM[%d] = " with the most
// negative position, then the longest item and the line end.
constexpr std::size_t kLineCapacity = 32 + TRACE_ITEM_CAPACITY;

// N counts the literal's closing NUL, so "QUEUE " has N = 7 and six bytes are copied.
template <std::size_t N>
char* put_literal(char* cursor, const char (&text)[N]) {
    std::memcpy(cursor, text, N - 1);
    return cursor + (N - 1);
}

// Lines are byte runs, not strings: no NUL is copied or needed.
char* put_text(char* cursor, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(cursor, text, length);  // NOLINT(bugprone-not-null-terminated-result)
    return cursor + length;
}

// Two characters for each number from 00 to 99, so the pair for 42 starts at offset 84.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of a number below 100.
const char* digit_pair(std::uint32_t number) {
    return kDigitPairs + static_cast<std::size_t>(2) * number;
}

int decimal_length(std::uint32_t magnitude) {
    int length = 1;
    // Zero counts as one digit. The step that reaches ten digits still raises bound to
    // 10,000,000,000, which needs 64 bits; the length test then ends the loop.
    for (std::uint64_t bound = 10; length < 10 && magnitude >= bound; bound *= 10) {
        ++length;
    }
    return length;
}

struct WriteFailure {
    const std::FILE* stream;
    int error;
};

// A null stream means that no failure is on record.
WriteFailure write_failure = {nullptr, 0};

// Right after each line, while errno still holds the failed write's error;
// an error indicator that stays set is not noted again.
void note_write_failure(std::FILE* out) {
    if (ferror_unlocked(out) != 0 && write_failure.stream != out) {
        write_failure = WriteFailure{out, errno};
    }
}

void write_line(std::FILE* out, const char* line, const char* end) {
    // The result is not looked at because a short write sets the stream's error indicator, which
    // the next call tests. On a buffered stream the write that fails may also carry bytes of
    // earlier lines.
    fwrite_unlocked(line, 1, static_cast<std::size_t>(end - line), out);
    note_write_failure(out);
}

}  // namespace

char* trace_put_int(char* cursor, std::int32_t value) {
    // Unsigned, so that the most negative value needs no special case.
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *cursor++ = '-';
        // Negation modulo 2^32: -5 is held as 4294967291 and becomes 5, and -2147483648 becomes
        // 2147483648.
        magnitude = 0U - magnitude;
    }
    // Digits go straight into place from the end, two per division.
    char* const end = cursor + decimal_length(magnitude);
    char* digit = end;
    // 12345 stores 45, then 23, and leaves 1 for the single-digit branch below, which also writes
    // the 0 of a zero value.
    while (magnitude >= 100U) {
        const char* pair = digit_pair(magnitude % 100U);
        magnitude /= 100U;
        *--digit = pair[1];
        *--digit = pair[0];
    }
    if (magnitude >= 10U) {
        const char* pair = digit_pair(magnitude);
        *--digit = pair[1];
        *--digit = pair[0];
    } else {
        *--digit = static_cast<char>('0' + magnitude);
    }
    // Not digit, which has moved back to the first digit by now.
    return end;
}

char* trace_put_int_item(char* cursor, const void* value) {
    return trace_put_int(cursor, *static_cast<const std::int32_t*>(value));
}

char* trace_put_quoted(char* cursor, const char* text) {
    const std::size_t length = strnlen(text, TEXT_CAPACITY);
    *cursor++ = '\'';
    // The text is copied as it is, so a quote inside it is not escaped.
    std::memcpy(cursor, text, length);
    cursor += length;
    *cursor++ = '\'';
    return cursor;
}

void trace_line(std::FILE* out, const char* line) {
    fputs_unlocked(line, out);
    putc_unlocked('\n', out);
    // One check covers both calls, since the indicator stays set once either has failed.
    note_write_failure(out);
}

int trace_take_write_error(const std::FILE* out) {
    // Asking about another stream leaves the record in place for its own.
    if (write_failure.stream != out) {
        return 0;
    }
    const int error = write_failure.error;
    write_failure = WriteFailure{nullptr, 0};
    return error;
}

// Besides the operation, the line takes up to 183 bytes: 23 fixed ones and a full item of 160.
// That leaves 9 of the 192 for the operation's name, so a longer name needs a larger
// kLineCapacity.
void trace_result(std::FILE* out, const char* operation, ItemWriter write, const void* item,
                  bool result) {
    char line[kLineCapacity];
    char* end = put_literal(line, "QUEUE ");
    end = put_text(end, operation);
    *end++ = ' ';
    end = write(end, item);
    end = put_literal(end, " RETURN VALUE ");
    *end++ = result ? '1' : '0';
    *end++ = '\n';
    write_line(out, line, end);
}

// The writer reads the item here, so a popped item must be traced before it is released.
void trace_pop(std::FILE* out, ItemWriter write, const void* item) {
    char line[kLineCapacity];
    char* end = put_literal(line, "QUEUE POP VALUE ");
    end = write(end, item);
    *end++ = '\n';
    write_line(out, line, end);
}

void trace_print(std::FILE* out, std::int32_t position, ItemWriter write, const void* item) {
    char line[kLineCapacity];
    char* end = put_literal(line, "QUEUE PRINT ITEM[");
    end = trace_put_int(end, position);
    end = put_literal(end, "] = ");
    end = write(end, item);
    *end++ = '\n';
    write_line(out, line, end);
}

void trace_print_null(std::FILE* out, std::int32_t position) {
    char line[kLineCapacity];
    char* end = put_literal(line, "QUEUE PRINT ITEM[");
    end = trace_put_int(end, position);
    // The line end is part of the literal, and no ItemWriter is involved.
    end = put_literal(end, "] = 'NULL'\n");
    write_line(out, line, end);
}

void trace_size(std::FILE* out, std::int32_t size) {
    char line[kLineCapacity];
    char* end = put_literal(line, "QUEUE SIZE: ");
    end = trace_put_int(end, size);
    *end++ = '\n';
    write_line(out, line, end);
}
