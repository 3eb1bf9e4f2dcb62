// script_gen: writes a large, valid command script for one of the four
// programs; the same arguments give the same bytes.
//
//   script_gen PROGRAM MIX SIZE SEED > script
//
// PROGRAM is text_driver, pair_driver, boxed_int_driver or int_driver. MIX
// and what SIZE counts:
//   stream  SIZE commands of push, insert and pop, the queue kept at 16 items
//           or fewer
//   insert  inserts, with a few pushes and sizes, until SIZE items are queued
//   erase   SIZE pushes drawn from SIZE/100 values (about 100 duplicates
//           each), then SIZE/10 erases, half of them of a queued value; the
//           items that an erase removes are pushed back, drawn afresh
//   print   SIZE pushes, then one print
//   count   the same SIZE pushes, then one size
//   after-X SIZE pushes, then one command X (a, i, r, g, p, s or c; r with a
//           probe that equals no item): what X costs at a depth of SIZE
//   mix     SIZE commands of all eight kinds, drawn per mille: a 320, g 370,
//           s 150, i 80, r 50, p 29, c 1, the queue kept at 16 items or
//           fewer (an add at 16 becomes a pop); half of the erases name a
//           queued item, half an item that no add writes; then one q
//   deep    SIZE inserts in no order, then SIZE commands at about that
//           depth, per 10,000 i 4,999, g 4,999, r 2 (half of the erases name
//           an item inserted before, half none); then one q
//
// Operands: words of lower-case letters for text_driver, "key word" for
// pair_driver, integers for the other two. About one integer in 16 is
// written in another form that "%i" accepts (hexadecimal, octal, negative).
//
// On success it writes "COMMANDS LINES" to standard error: the number of
// commands and the number of trace lines that the program writes for the
// script, so that a runner can check that every operand was read.
//
// Its model of the queue predicts line counts only, which is all that a
// benchmark checks, and it needs nothing but the build; the models that
// give whole transcripts (tests/e2e/long_cases.py for the end-to-end cases,
// fuzz/script_model.cpp for the fuzz targets) are written apart from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum OperandKind {
    OPERAND_WORD,  // text_driver
    OPERAND_PAIR,  // pair_driver
    OPERAND_INT,   // boxed_int_driver, int_driver
};

struct ProgramInfo {
    const char* name;
    OperandKind kind;
    bool refuses_negative;  // int_driver stores no negative value
};

constexpr ProgramInfo kPrograms[] = {
    {"text_driver", OPERAND_WORD, false},
    {"pair_driver", OPERAND_PAIR, false},
    {"boxed_int_driver", OPERAND_INT, false},
    {"int_driver", OPERAND_INT, true},
};

// splitmix64: small, fast, and the same sequence on every platform.
struct Rng {
    std::uint64_t state;
};

std::uint64_t rng_next(Rng* rng) {
    rng->state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = rng->state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The modulo bias is far below anything a benchmark could notice.
std::uint64_t rng_below(Rng* rng, std::uint64_t bound) {
    return rng_next(rng) % bound;
}

std::uint64_t hash_index(std::uint64_t index) {
    Rng rng{index * 0x632BE59BD9B4E019ULL};
    return rng_next(&rng);
}

// One operand before it is written. A pooled operand (pool >= 0) has a word
// that no other pool index shares, so equality is equality of pool indices.
struct Operand {
    std::int32_t key;
    std::uint64_t word_hash;
    std::int64_t pool;
};

// Writes to `out` cast their results away: the stream's error indicator
// keeps the first failure, and main checks it once, at the end.
struct ScriptGen {
    const ProgramInfo* program;
    Rng rng;
    std::FILE* out;
    std::int64_t commands;
    std::int64_t lines;
    std::int64_t size;  // items the program's queue holds now
};

constexpr std::int32_t kKeyRange = 1000000;

Operand operand_random(ScriptGen* gen) {
    Operand operand{};
    // One operand in 64 is negative.
    const auto magnitude = static_cast<std::int32_t>(rng_below(&gen->rng, kKeyRange));
    operand.key = rng_below(&gen->rng, 64) == 0 ? -1 - magnitude : magnitude;
    operand.word_hash = rng_next(&gen->rng);
    operand.pool = -1;
    return operand;
}

// Distinct values for the integer programs, distinct words for the others.
Operand operand_pooled(std::int64_t index) {
    Operand operand{};
    const std::uint64_t hash = hash_index(static_cast<std::uint64_t>(index));
    operand.key = static_cast<std::int32_t>(1000 + 37 * index);
    operand.word_hash = hash;
    operand.pool = index;
    return operand;
}

// A pair's key need not be unique, since its word is.
std::int32_t pair_key(const Operand* operand) {
    if (operand->pool < 0) {
        return operand->key;
    }
    return static_cast<std::int32_t>(operand->word_hash % kKeyRange);
}

// The word of a random operand (3 to 10 letters), NUL-terminated.
constexpr int kWordCapacity = 16;
void random_word(std::uint64_t hash, char* word) {
    const int count = 3 + static_cast<int>(hash % 8);
    std::uint64_t bits = hash >> 3;
    for (int index = 0; index < count; ++index) {
        word[index] = static_cast<char>('a' + static_cast<int>(bits % 26));
        bits /= 26;
    }
    word[count] = '\0';
}

void write_letters(std::FILE* out, std::uint64_t bits, int count) {
    for (int index = 0; index < count; ++index) {
        (void)std::fputc('a' + static_cast<int>(bits % 26), out);
        bits /= 26;
    }
}

// A random word has 3 to 10 letters; a pooled one 4 letters of its hash and
// then its index in base 26, which makes it unique.
void write_word(std::FILE* out, const Operand* operand) {
    if (operand->pool == -2) {
        write_letters(out, operand->word_hash, 12);
        return;
    }
    if (operand->pool < 0) {
        char word[kWordCapacity];
        random_word(operand->word_hash, word);
        (void)std::fputs(word, out);
        return;
    }
    write_letters(out, operand->word_hash, 4);
    auto index = static_cast<std::uint64_t>(operand->pool);
    do {
        (void)std::fputc('a' + static_cast<int>(index % 26), out);
        index /= 26;
    } while (index != 0);
}

// Mostly plain decimals, which the programs read on their fast path; of the
// non-negative values one in 32 in hexadecimal and one in 64 in octal.
void write_int(ScriptGen* gen, std::int32_t value) {
    if (value < 0) {
        (void)std::fprintf(gen->out, "%d", value);
        return;
    }
    const std::uint64_t form = rng_below(&gen->rng, 64);
    if (form < 2) {
        (void)std::fprintf(gen->out, "0x%x", static_cast<unsigned>(value));
    } else if (form == 2) {
        (void)std::fprintf(gen->out, "0%o", static_cast<unsigned>(value));
    } else {
        (void)std::fprintf(gen->out, "%d", value);
    }
}

// "a", "i" or "r" with its operand: one trace line.
void command_operand(ScriptGen* gen, char letter, const Operand* operand) {
    (void)std::fputc(letter, gen->out);
    (void)std::fputc(' ', gen->out);
    switch (gen->program->kind) {
        case OPERAND_WORD:
            write_word(gen->out, operand);
            break;
        case OPERAND_PAIR:
            write_int(gen, pair_key(operand));
            (void)std::fputc(' ', gen->out);
            write_word(gen->out, operand);
            break;
        case OPERAND_INT:
            write_int(gen, operand->key);
            break;
    }
    (void)std::fputc('\n', gen->out);
    gen->commands += 1;
    gen->lines += 1;
}

// Push or insert; true when the program's queue takes the operand.
bool command_add(ScriptGen* gen, char letter, const Operand* operand) {
    command_operand(gen, letter, operand);
    const bool accepted = !(gen->program->refuses_negative && operand->key < 0);
    if (accepted) {
        gen->size += 1;
    }
    return accepted;
}

// A command without operand that writes one line ("g", "s", "c").
void command_plain(ScriptGen* gen, char letter) {
    (void)std::fputc(letter, gen->out);
    (void)std::fputc('\n', gen->out);
    gen->commands += 1;
    gen->lines += 1;
}

void command_pop(ScriptGen* gen) {
    command_plain(gen, 'g');
    if (gen->size > 0) {
        gen->size -= 1;
    }
}

// "p" writes one line per queued item.
void command_print(ScriptGen* gen) {
    (void)std::fputs("p\n", gen->out);
    gen->commands += 1;
    gen->lines += gen->size;
}

constexpr std::int64_t kStreamLimit = 16;

// The queue of the mix, in the programs' order, as far as line counts need
// it: which items a pop takes and an erase finds.
struct MixItem {
    Operand operand;  // as written, so that an erase can name it again
    char word[kWordCapacity];
};

struct MixQueue {
    MixItem items[kStreamLimit];
    std::int64_t size;
};

// An operand that equals no operand_random one: its key is out of their
// range, its word longer than theirs.
Operand operand_absent(ScriptGen* gen) {
    Operand operand{};
    operand.key = kKeyRange + static_cast<std::int32_t>(rng_below(&gen->rng, kKeyRange));
    operand.word_hash = rng_next(&gen->rng);
    operand.pool = -2;
    return operand;
}

MixItem mix_item(const Operand* operand) {
    MixItem item{*operand, {}};
    if (operand->pool == -2) {
        item.word[0] = '#';  // no random word starts so
    } else {
        random_word(operand->word_hash, item.word);
    }
    return item;
}

// The sign of the programs' comparison: the word for text_driver, the key
// for the integer programs, key then word for pair_driver.
int mix_compare(const ScriptGen* gen, const MixItem* a, const MixItem* b) {
    const std::int32_t key_a = a->operand.key;
    const std::int32_t key_b = b->operand.key;
    if (gen->program->kind != OPERAND_WORD && key_a != key_b) {
        return key_a > key_b ? 1 : -1;
    }
    if (gen->program->kind == OPERAND_INT) {
        return 0;
    }
    return std::strcmp(a->word, b->word);
}

// i links the item in front of the first one that does not rank ahead.
void mix_add(const ScriptGen* gen, MixQueue* queue, const MixItem* item, bool insert) {
    std::int64_t place = queue->size;
    if (insert) {
        place = 0;
        while (place < queue->size && mix_compare(gen, &queue->items[place], item) > 0) {
            ++place;
        }
    }
    for (std::int64_t index = queue->size; index > place; --index) {
        queue->items[index] = queue->items[index - 1];
    }
    queue->items[place] = *item;
    queue->size += 1;
}

void mix_erase_model(ScriptGen* gen, MixQueue* queue, const MixItem* probe) {
    std::int64_t kept = 0;
    for (std::int64_t index = 0; index < queue->size; ++index) {
        if (mix_compare(gen, &queue->items[index], probe) != 0) {
            queue->items[kept++] = queue->items[index];
        }
    }
    queue->size = kept;
    gen->size = kept;
}

// g: the head leaves the model.
void mix_all_pop(ScriptGen* gen, MixQueue* queue) {
    command_pop(gen);
    if (queue->size == 0) {
        return;
    }
    queue->size -= 1;
    for (std::int64_t index = 0; index < queue->size; ++index) {
        queue->items[index] = queue->items[index + 1];
    }
}

// r: half of the probes name a queued item, half none.
void mix_all_erase(ScriptGen* gen, MixQueue* queue) {
    Operand probe = operand_absent(gen);
    if (queue->size > 0 && rng_below(&gen->rng, 2) == 0) {
        probe = queue->items[rng_below(&gen->rng, static_cast<std::uint64_t>(queue->size))].operand;
    }
    command_operand(gen, 'r', &probe);
    const MixItem item = mix_item(&probe);
    mix_erase_model(gen, queue, &item);
}

void mix_all(ScriptGen* gen, std::int64_t commands) {
    MixQueue queue{};
    for (std::int64_t count = 0; count < commands; ++count) {
        std::uint64_t draw = rng_below(&gen->rng, 1000);
        if (draw < 400 && queue.size == kStreamLimit) {
            draw = 400;  // a pop instead
        }
        if (draw < 400) {
            const Operand operand = operand_random(gen);
            const bool insert = draw >= 320;
            if (command_add(gen, insert ? 'i' : 'a', &operand)) {
                const MixItem item = mix_item(&operand);
                mix_add(gen, &queue, &item, insert);
            }
        } else if (draw < 770) {
            mix_all_pop(gen, &queue);
        } else if (draw < 920) {
            command_plain(gen, 's');
        } else if (draw < 970) {
            mix_all_erase(gen, &queue);
        } else if (draw < 999) {
            command_print(gen);
        } else {
            command_plain(gen, 'c');
            queue.size = 0;
            gen->size = 0;
        }
    }
    command_plain(gen, 'q');
}

// Deep queues are where the index pays: every insert lands at a random
// place among SIZE items, which a walk from the head would reach in SIZE/2
// steps. Pops take the head, so the depth holds; an erase walks the whole
// queue, so one in 5,000 commands keeps them at a fifth or so of the cost. Every
// command writes one line, so the line count needs no model of the queue.
bool mix_deep(ScriptGen* gen, std::int64_t depth) {
    auto* inserted = static_cast<Operand*>(
        std::calloc(static_cast<std::size_t>(2 * depth), sizeof(Operand)));
    if (inserted == nullptr) {
        return false;
    }
    std::int64_t count = 0;
    while (count < depth) {
        inserted[count] = operand_random(gen);
        command_add(gen, 'i', &inserted[count]);
        ++count;
    }
    for (std::int64_t step = 0; step < depth; ++step) {
        const std::uint64_t draw = rng_below(&gen->rng, 10000);
        if (draw < 4999) {
            inserted[count] = operand_random(gen);
            command_add(gen, 'i', &inserted[count]);
            ++count;
        } else if (draw < 9998) {
            command_pop(gen);
        } else {
            Operand probe = operand_absent(gen);
            if (rng_below(&gen->rng, 2) == 0) {
                probe = inserted[rng_below(&gen->rng, static_cast<std::uint64_t>(count))];
            }
            command_operand(gen, 'r', &probe);
        }
    }
    command_plain(gen, 'q');
    std::free(inserted);
    return true;
}

void mix_stream(ScriptGen* gen, std::int64_t commands) {
    for (std::int64_t count = 0; count < commands; ++count) {
        const bool add = gen->size == 0 ||
                         (gen->size < kStreamLimit && rng_below(&gen->rng, 2) == 0);
        if (add) {
            const Operand operand = operand_random(gen);
            command_add(gen, rng_below(&gen->rng, 2) == 0 ? 'a' : 'i', &operand);
        } else {
            command_pop(gen);
        }
    }
}

void mix_insert(ScriptGen* gen, std::int64_t items) {
    while (gen->size < items) {
        const std::uint64_t choice = rng_below(&gen->rng, 20);
        if (choice == 0) {
            command_plain(gen, 's');
            continue;
        }
        const Operand operand = operand_random(gen);
        command_add(gen, choice == 1 ? 'a' : 'i', &operand);
    }
}

// Pushes one of the first `values` pooled operands, counting its copies.
void erase_push_pooled(ScriptGen* gen, std::int64_t* counts, std::int64_t values) {
    const auto index = static_cast<std::int64_t>(
        rng_below(&gen->rng, static_cast<std::uint64_t>(values)));
    const Operand operand = operand_pooled(index);
    command_add(gen, 'a', &operand);
    counts[index] += 1;
}

bool mix_erase(ScriptGen* gen, std::int64_t items) {
    const std::int64_t values = items / 100 > 2 ? items / 100 : 2;
    const std::int64_t erases = items / 10 > 10 ? items / 10 : 10;
    auto* counts = static_cast<std::int64_t*>(
        std::calloc(static_cast<std::size_t>(values), sizeof(std::int64_t)));
    if (counts == nullptr) {
        return false;
    }
    for (std::int64_t count = 0; count < items; ++count) {
        erase_push_pooled(gen, counts, values);
    }
    for (std::int64_t count = 0; count < erases; ++count) {
        // Half of the probes come from the queued values, half from values
        // that were never queued.
        auto index = static_cast<std::int64_t>(
            rng_below(&gen->rng, static_cast<std::uint64_t>(values)));
        if (rng_below(&gen->rng, 2) == 0) {
            index += values;
        }
        const Operand probe = operand_pooled(index);
        command_operand(gen, 'r', &probe);
        if (index < values) {
            const std::int64_t removed = counts[index];
            counts[index] = 0;
            gen->size -= removed;
            for (std::int64_t refill = 0; refill < removed; ++refill) {
                erase_push_pooled(gen, counts, values);
            }
        }
    }
    std::free(counts);
    return true;
}

void push_random(ScriptGen* gen, std::int64_t items) {
    for (std::int64_t count = 0; count < items; ++count) {
        const Operand operand = operand_random(gen);
        command_add(gen, 'a', &operand);
    }
}

void mix_print(ScriptGen* gen, std::int64_t items) {
    push_random(gen, items);
    command_print(gen);
}

// The same pushes as mix_print with the same seed, then a size instead of
// the print: what the print costs is the difference of the two runs.
void mix_count(ScriptGen* gen, std::int64_t items) {
    push_random(gen, items);
    command_plain(gen, 's');
}

// SIZE pushes and then one `letter`; false for a letter that is no command.
bool mix_after(ScriptGen* gen, std::int64_t items, char letter) {
    push_random(gen, items);
    switch (letter) {
        case 'a':
        case 'i': {
            const Operand operand = operand_random(gen);
            command_add(gen, letter, &operand);
            return true;
        }
        case 'r': {
            const Operand probe = operand_absent(gen);
            command_operand(gen, 'r', &probe);
            return true;
        }
        case 'g':
            command_pop(gen);
            return true;
        case 'p':
            command_print(gen);
            return true;
        case 's':
        case 'c':
            command_plain(gen, letter);
            return true;
        default:
            return false;
    }
}

int usage() {
    (void)std::fputs(
        "usage: script_gen PROGRAM MIX SIZE SEED\n"
        "  PROGRAM  text_driver, pair_driver, boxed_int_driver or int_driver\n"
        "  MIX      stream (SIZE commands), insert (to SIZE items),\n"
        "           erase (SIZE items), print (SIZE items), count (SIZE items),\n"
        "           mix (SIZE commands of every kind, then q),\n"
        "           deep (SIZE inserts, then SIZE commands at that depth, then q),\n"
        "           after-X (SIZE pushes, then X: one of a i r g p s c)\n"
        "Writes the script to standard output and \"COMMANDS LINES\" to standard error.\n",
        stderr);
    return 2;
}

bool parse_count(const char* text, std::uint64_t* value) {
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    *value = std::strtoull(text, &end, 10);
    return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return usage();
    }
    const ProgramInfo* program = nullptr;
    for (const ProgramInfo& info : kPrograms) {
        if (std::strcmp(argv[1], info.name) == 0) {
            program = &info;
        }
    }
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
    if (program == nullptr || !parse_count(argv[3], &size) || !parse_count(argv[4], &seed) ||
        size == 0 || size > 100000000) {
        return usage();
    }
    ScriptGen gen{program, Rng{seed}, stdout, 0, 0, 0};
    const auto count = static_cast<std::int64_t>(size);
    const char* mix = argv[2];
    if (std::strcmp(mix, "stream") == 0) {
        mix_stream(&gen, count);
    } else if (std::strcmp(mix, "insert") == 0) {
        mix_insert(&gen, count);
    } else if (std::strcmp(mix, "erase") == 0) {
        if (!mix_erase(&gen, count)) {
            (void)std::fputs("script_gen: out of memory\n", stderr);
            return 1;
        }
    } else if (std::strcmp(mix, "print") == 0) {
        mix_print(&gen, count);
    } else if (std::strcmp(mix, "count") == 0) {
        mix_count(&gen, count);
    } else if (std::strcmp(mix, "mix") == 0) {
        mix_all(&gen, count);
    } else if (std::strcmp(mix, "deep") == 0) {
        if (!mix_deep(&gen, count)) {
            (void)std::fputs("script_gen: out of memory\n", stderr);
            return 1;
        }
    } else if (std::strncmp(mix, "after-", 6) == 0 && mix[6] != '\0' && mix[7] == '\0') {
        if (!mix_after(&gen, count, mix[6])) {
            return usage();
        }
    } else {
        return usage();
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        (void)std::fputs("script_gen: cannot write the script\n", stderr);
        return 1;
    }
    // The runner checks every program's transcript against these counts.
    if (std::fprintf(stderr, "%lld %lld\n", static_cast<long long>(gen.commands),
                     static_cast<long long>(gen.lines)) < 0) {
        return 1;
    }
    return 0;
}
