#include "drivers/trace.h"

#include <cstdint>

void trace_int(std::FILE* out, std::int32_t value) {
    char digits[12];
    char* end = digits + sizeof digits;
    char* start = end;
    // Work in unsigned so that the most negative value needs no special case.
    std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    do {
        *--start = static_cast<char>('0' + magnitude % 10U);
        magnitude /= 10U;
    } while (magnitude != 0U);
    if (value < 0) {
        *--start = '-';
    }
    fwrite_unlocked(start, 1, static_cast<std::size_t>(end - start), out);
}

void trace_quoted(std::FILE* out, const char* text) {
    putc_unlocked('\'', out);
    fputs_unlocked(text, out);
    putc_unlocked('\'', out);
}

void trace_line(std::FILE* out, const char* line) {
    fputs_unlocked(line, out);
    putc_unlocked('\n', out);
}

void trace_result(std::FILE* out, const char* operation, ItemWriter write, const void* item,
                  bool result) {
    fputs_unlocked("QUEUE ", out);
    fputs_unlocked(operation, out);
    putc_unlocked(' ', out);
    write(out, item);
    fputs_unlocked(" RETURN VALUE ", out);
    putc_unlocked(result ? '1' : '0', out);
    putc_unlocked('\n', out);
}

void trace_pop(std::FILE* out, ItemWriter write, const void* item) {
    fputs_unlocked("QUEUE POP VALUE ", out);
    write(out, item);
    putc_unlocked('\n', out);
}

void trace_print(std::FILE* out, std::int32_t position, ItemWriter write, const void* item) {
    fputs_unlocked("QUEUE PRINT ITEM[", out);
    trace_int(out, position);
    fputs_unlocked("] = ", out);
    write(out, item);
    putc_unlocked('\n', out);
}

void trace_print_null(std::FILE* out, std::int32_t position) {
    fputs_unlocked("QUEUE PRINT ITEM[", out);
    trace_int(out, position);
    fputs_unlocked("] = 'NULL'\n", out);
}

void trace_size(std::FILE* out, std::int32_t size) {
    fputs_unlocked("QUEUE SIZE: ", out);
    trace_int(out, size);
    putc_unlocked('\n', out);
}
