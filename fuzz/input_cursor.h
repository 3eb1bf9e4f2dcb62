// Reads a fuzz input byte by byte for the targets that decode it into
// operations; past the end every byte reads as 0, so any input decodes.
#ifndef FUZZ_INPUT_CURSOR_H
#define FUZZ_INPUT_CURSOR_H

#include <cstddef>
#include <cstdint>

struct InputCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// The next byte, or 0 once the input is used up.
inline std::uint8_t cursor_take(InputCursor* cursor) {
    return cursor->at < cursor->size ? cursor->data[cursor->at++] : 0;
}

// A position or index around the queue's extent (a signed byte), with the
// two extremes on 0x80 and 0x7F.
inline std::int32_t cursor_position(InputCursor* cursor) {
    const std::uint8_t byte = cursor_take(cursor);
    if (byte == 0x80) {
        return INT32_MIN;
    }
    if (byte == 0x7F) {
        return INT32_MAX;
    }
    return static_cast<std::int8_t>(byte);
}

#endif
