#include "drivers/io/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "drivers/io/chunk_scan.h"
#include "drivers/io/stream_access.h"
#include "drivers/io/word.h"

namespace {

// The fixed text of every line, as whole literals.
constexpr char kPush[] = "QUEUE PUSH ";
constexpr char kInsert[] = "QUEUE INSERT ";
constexpr char kErase[] = "QUEUE ERASE ";
constexpr char kReturnValue[] = " RETURN VALUE ";
constexpr char kPop[] = "QUEUE POP VALUE ";
constexpr char kPrint[] = "QUEUE PRINT ITEM[";
constexpr char kPrintEquals[] = "] = ";
constexpr char kPrintNull[] = "] = 'NULL'\n";
constexpr char kSize[] = "QUEUE SIZE: ";

// The longest "%d": the most negative value.
constexpr std::size_t kIntCapacity = sizeof "-2147483648" - 1;

constexpr std::size_t length_of(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// Room for the longest line of each format: its fixed text, its numbers at
// their longest, the longest item and the line end.
constexpr std::size_t kResultCapacity = std::max({length_of(kPush), length_of(kInsert),
                                                  length_of(kErase)}) +
                                        TRACE_ITEM_CAPACITY + length_of(kReturnValue) + 1 + 1;
constexpr std::size_t kPrintCapacity = length_of(kPrint) + kIntCapacity +
                                       std::max(length_of(kPrintEquals) + TRACE_ITEM_CAPACITY + 1,
                                                length_of(kPrintNull));
constexpr std::size_t kPopCapacity = length_of(kPop) + TRACE_ITEM_CAPACITY + 1;
constexpr std::size_t kSizeCapacity = length_of(kSize) + kIntCapacity + 1;

constexpr char kClear[] = "QUEUE CLEAR\n";
constexpr char kExit[] = "EXIT\n";
constexpr char kPopNull[] = "QUEUE POP VALUE 'NULL'\n";
constexpr char kPopNegative[] = "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY\n";

constexpr std::size_t kFixedCapacity = std::max({sizeof kClear, sizeof kExit, sizeof kPopNull,
                                                 sizeof kPopNegative}) -
                                       1;

// Every line fits in one buffer of this size.
constexpr std::size_t kLineCapacity = std::max(
    {kResultCapacity, kPrintCapacity, kPopCapacity, kSizeCapacity, kFixedCapacity});

// A text in a field of fixed size, so that every text of a kind is copied
// by the same move of constant size, a few stores where a move of the
// text's own length would be a call of memcpy; what the move takes past
// the text lies in the line's room and is overwritten or left unused.
template <std::size_t kField>
struct FieldText {
    char text[kField];
    std::size_t length;
};

template <std::size_t kField, std::size_t N>
constexpr FieldText<kField> field_text(const char (&text)[N]) {
    static_assert(N - 1 <= kField, "a text outgrows its field");
    FieldText<kField> field{};
    for (std::size_t index = 0; index + 1 < N; ++index) {
        field.text[index] = text[index];
    }
    field.length = N - 1;
    return field;
}

// The fixed lines with their line ends, in TraceFixed order.
constexpr FieldText<kFixedCapacity> kFixedLines[] = {
    field_text<kFixedCapacity>(kClear),
    field_text<kFixedCapacity>(kExit),
    field_text<kFixedCapacity>(kPopNull),
    field_text<kFixedCapacity>(kPopNegative),
};

// The operations' names, in TraceOperation order; the item follows them.
constexpr std::size_t kOperationField = 16;

constexpr FieldText<kOperationField> kOperations[] = {
    field_text<kOperationField>(kPush),
    field_text<kOperationField>(kInsert),
    field_text<kOperationField>(kErase),
};

static_assert(kOperationField <= kResultCapacity, "every result line has room for the field");

template <std::size_t N>
char* put_literal(char* cursor, const char (&text)[N]) {
    std::memcpy(cursor, text, N - 1);
    return cursor + (N - 1);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of a number below 100.
const char* digit_pair(std::uint32_t number) {
    return kDigitPairs + static_cast<std::size_t>(2) * number;
}

// Right after each line handed over, while errno still holds the failed
// write's error; an error indicator that stays set is not noted again. A
// line put into the buffer writes nothing out, so it cannot fail, and
// nothing else writes to the stream until the final flush.
void note_write_failure(TraceOutput* out) {
    if (!out->failed && stream_error(out->stream)) {
        out->failed = true;
        out->error = errno;
    }
}

// A line is composed where line_start says and handed over by line_finish:
// in the stream's buffer when it has room for the longest line, else in the
// caller's `local` buffer of kLineCapacity bytes, then written whole.
char* line_start(const TraceOutput* out, char* local) {
    char* place = stream_write_room(out->stream, kLineCapacity);
    return place != nullptr ? place : local;
}

void line_finish(TraceOutput* out, const char* local, char* line, char* end) {
    if (line != local) {
        stream_write_commit(out->stream, end);
        return;
    }
    stream_write(out->stream, line, static_cast<std::size_t>(end - line));
    note_write_failure(out);
}

// The digits of a magnitude from 100 on come from the top, without a
// division: `scaled` is the magnitude over 10^(2 * pairs) in 32.32 fixed
// point, where pairs is the count of digit pairs after the leading one or
// two digits. When scaled lies in [m / 10^(2 * pairs), (m + 1) / 10^(2 *
// pairs)) for the magnitude m, its integer part is the leading digits, and
// each multiplication of the fraction by 100 brings the next pair into the
// integer part exactly (the fraction has 32 bits, so the product fits).
//
// Each range of magnitudes gets scaled as (m * multiplier >> shift) +
// correction, the multiplier being 2^(32 + shift) / 10^(2 * pairs) rounded
// up. Rounding up keeps the product at or above the true quotient; the
// shift's truncation may take it below, by less than one unit, unless the
// excess of the rounding is a unit or more over the whole range, or a
// correction of one unit restores it. put_int_scale_exact checks both ends
// of that interval for a range [low, high) in exact integers.
struct PutIntScale {
    std::uint64_t multiplier;
    unsigned shift;
    std::uint64_t correction;
    int pairs;
};

constexpr std::uint64_t power_of_ten(int exponent) {
    std::uint64_t power = 1;
    for (int step = 0; step < exponent; ++step) {
        power *= 10U;
    }
    return power;
}

constexpr bool put_int_scale_exact(PutIntScale scale, std::uint64_t low, std::uint64_t high) {
    const std::uint64_t divisor = power_of_ten(2 * scale.pairs);
    const std::uint64_t unit = std::uint64_t{1} << (32U + scale.shift);
    // The multiplier is the quotient unit / divisor rounded up; `excess` is
    // how far above the quotient it lies, times divisor.
    const bool rounded_up = scale.multiplier >= (unit + divisor - 1) / divisor &&
                            (scale.multiplier - 1) * divisor < unit;
    const std::uint64_t excess = scale.multiplier * divisor - unit;
    // Lower end: without a shift nothing is truncated; with one, either a
    // correction or an excess of at least a whole unit over the range.
    const bool never_below = scale.shift == 0 || scale.correction >= 1 ||
                             low * excess >= divisor << scale.shift;
    // Upper end: the excess and the correction stay below 1 / divisor.
    const bool below_next = ((high - 1) * excess >> scale.shift) + scale.correction * divisor <
                            (std::uint64_t{1} << 32U);
    const bool fits = high - 1 <= ~std::uint64_t{0} / scale.multiplier;
    return rounded_up && never_below && below_next && fits;
}

constexpr PutIntScale kScaleBelow10000 = {42949673U, 0, 0, 1};
constexpr PutIntScale kScaleBelow1000000 = {429497U, 0, 0, 2};
constexpr PutIntScale kScaleBelow100000000 = {281474977U, 16, 0, 3};
constexpr PutIntScale kScaleAbove = {1441151881U, 25, 1, 4};

static_assert(put_int_scale_exact(kScaleBelow10000, 100, 10000), "3 and 4 digits");
static_assert(put_int_scale_exact(kScaleBelow1000000, 10000, 1000000), "5 and 6 digits");
static_assert(put_int_scale_exact(kScaleBelow100000000, 1000000, 100000000), "7 and 8 digits");
static_assert(put_int_scale_exact(kScaleAbove, 100000000, (std::uint64_t{1} << 31U) + 1),
              "9 and 10 digits, up to the magnitude of the most negative value");

std::uint64_t put_int_scaled(PutIntScale scale, std::uint64_t magnitude) {
    return ((magnitude * scale.multiplier) >> scale.shift) + scale.correction;
}

}  // namespace

char* trace_put_int(char* cursor, std::int32_t value) {
    // Unsigned, so that the most negative value needs no special case.
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *cursor++ = '-';
        magnitude = 0U - magnitude;
    }
    if (magnitude < 100U) {
        if (magnitude < 10U) {
            *cursor = static_cast<char>('0' + magnitude);
            return cursor + 1;
        }
        std::memcpy(cursor, digit_pair(magnitude), 2);
        return cursor + 2;
    }
    const auto wide = static_cast<std::uint64_t>(magnitude);
    std::uint64_t scaled = 0;
    int pairs = 0;
    if (magnitude < 10000U) {
        scaled = put_int_scaled(kScaleBelow10000, wide);
        pairs = kScaleBelow10000.pairs;
    } else if (magnitude < 1000000U) {
        scaled = put_int_scaled(kScaleBelow1000000, wide);
        pairs = kScaleBelow1000000.pairs;
    } else if (magnitude < 100000000U) {
        scaled = put_int_scaled(kScaleBelow100000000, wide);
        pairs = kScaleBelow100000000.pairs;
    } else {
        scaled = put_int_scaled(kScaleAbove, wide);
        pairs = kScaleAbove.pairs;
    }
    constexpr std::uint64_t kFraction = 0xffffffffU;
    const auto lead = static_cast<std::uint32_t>(scaled >> 32U);
    if (lead < 10U) {
        *cursor++ = static_cast<char>('0' + lead);
    } else {
        std::memcpy(cursor, digit_pair(lead), 2);
        cursor += 2;
    }
    for (; pairs > 0; --pairs) {
        scaled = (scaled & kFraction) * 100U;
        std::memcpy(cursor, digit_pair(static_cast<std::uint32_t>(scaled >> 32U)), 2);
        cursor += 2;
    }
    return cursor;
}

char* trace_put_int_item(char* cursor, const void* value) {
    return trace_put_int(cursor, *static_cast<const std::int32_t*>(value));
}

// A word's buffer always has TEXT_BUFFER_SIZE bytes, zeros after the NUL to
// the end of its block (word.h), so any sixteen or eight bytes of it within
// one block may be loaded, and the bytes copied past the NUL stay inside
// the item's room, where the rest of the line overwrites them. The common
// word, shorter than sixteen bytes, is copied by one move and its end found
// by one scan; a longer one goes on eight bytes at a time.
char* trace_put_quoted(char* cursor, const char* text) {
    *cursor++ = '\'';
    std::size_t length = 0;
#if CHUNK_SCAN
    static_assert(kChunkScanBytes == TEXT_ZERO_BLOCK, "the first scan reads the first block");
    std::memcpy(cursor, text, kChunkScanBytes);
    length = chunk_scan_nul(text);
    if (length < kChunkScanBytes) {
        cursor[length] = '\'';
        return cursor + length + 1;
    }
#endif
    bool ended = false;
#if CHUNK_SCAN_WORDS
    constexpr std::size_t kChunk = sizeof(std::uint64_t);
    static_assert(TEXT_ZERO_BLOCK % kChunk == 0, "no load crosses a block's end");
    while (!ended && length + kChunk <= TEXT_BUFFER_SIZE) {
        const std::uint64_t chunk = chunk_load(text + length);
        std::memcpy(cursor + length, &chunk, kChunk);
        const std::uint64_t nul = chunk_nul_flags(chunk);
        ended = nul != 0;
        length += ended ? static_cast<std::size_t>(__builtin_ctzll(nul)) / 8U : kChunk;
    }
#endif
    for (; !ended && length < TEXT_CAPACITY && text[length] != '\0'; ++length) {
        cursor[length] = text[length];
    }
    cursor[length] = '\'';
    return cursor + length + 1;
}

void trace_fixed(TraceOutput* out, TraceFixed fixed) {
    const FieldText<kFixedCapacity>& text = kFixedLines[fixed];
    char local[kLineCapacity];
    char* line = line_start(out, local);
    std::memcpy(line, text.text, kFixedCapacity);
    line_finish(out, local, line, line + text.length);
}

int trace_take_write_error(TraceOutput* out) {
    const int error = out->failed ? out->error : 0;
    out->failed = false;
    out->error = 0;
    return error;
}

void trace_result(TraceOutput* out, TraceOperation operation, ItemWriter write, const void* item,
                  bool result) {
    const FieldText<kOperationField>& name = kOperations[operation];
    char local[kLineCapacity];
    char* line = line_start(out, local);
    std::memcpy(line, name.text, kOperationField);
    char* end = write(line + name.length, item);
    end = put_literal(end, kReturnValue);
    *end++ = result ? '1' : '0';
    *end++ = '\n';
    line_finish(out, local, line, end);
}

void trace_pop(TraceOutput* out, ItemWriter write, const void* item) {
    char local[kLineCapacity];
    char* line = line_start(out, local);
    char* end = write(put_literal(line, kPop), item);
    *end++ = '\n';
    line_finish(out, local, line, end);
}

void trace_print(TraceOutput* out, std::int32_t position, ItemWriter write, const void* item) {
    char local[kLineCapacity];
    char* line = line_start(out, local);
    char* end = trace_put_int(put_literal(line, kPrint), position);
    end = write(put_literal(end, kPrintEquals), item);
    *end++ = '\n';
    line_finish(out, local, line, end);
}

void trace_print_null(TraceOutput* out, std::int32_t position) {
    char local[kLineCapacity];
    char* line = line_start(out, local);
    char* end = trace_put_int(put_literal(line, kPrint), position);
    end = put_literal(end, kPrintNull);
    line_finish(out, local, line, end);
}

void trace_size(TraceOutput* out, std::int32_t size) {
    char local[kLineCapacity];
    char* line = line_start(out, local);
    char* end = trace_put_int(put_literal(line, kSize), size);
    *end++ = '\n';
    line_finish(out, local, line, end);
}
