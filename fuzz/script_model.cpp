// Deliberately independent of drivers/ and tests/: a second statement of the rules it checks,
// the exit statuses included. It shares only fuzz/'s check and in-memory stream.
// One of the four models of the programs' output; tests/e2e/long_cases.py says what each is
// kept for.
#include "fuzz/script_model.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_stream.h"

namespace {

constexpr int kTextCapacity = 128;

// The exit statuses, as the manual pages list them.
constexpr int kStatusOk = 0;
constexpr int kStatusUnexpectedInput = 100;
constexpr int kStatusNonAlpha = 101;
constexpr int kStatusUnknownCommand = 102;
constexpr int kStatusIntNotParsed = 103;

// One queued item: the words of the integer programs are empty and the keys
// of the text program 0, so one ordering fits all four: key first, then the
// word byte by byte (up to its first NUL, as strcmp sees it).
struct ScriptItem {
    std::int32_t key = 0;
    std::string text;
};

struct ScriptState {
    ScriptKind kind;
    std::FILE* in;
    std::string* out;
    std::vector<ScriptItem> items;  // head first
};

bool is_space(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

bool is_letter(int byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Positive when `first` ranks ahead of `second`.
int script_compare(const ScriptItem& first, const ScriptItem& second) {
    if (first.key != second.key) {
        return first.key > second.key ? 1 : -1;
    }
    return first.text.compare(second.text);
}

void script_append_int(std::string* out, std::int32_t value) {
    char digits[16];
    (void)std::snprintf(digits, sizeof digits, "%d", value);  // 11 bytes at most
    out->append(digits);
}

void script_append_item(const ScriptState* state, const ScriptItem& item) {
    std::string* out = state->out;
    switch (state->kind) {
        case SCRIPT_TEXT:
            out->append("'").append(item.text).append("'");
            break;
        case SCRIPT_PAIR:
            out->append("(");
            script_append_int(out, item.key);
            out->append(", '").append(item.text).append("')");
            break;
        case SCRIPT_BOXED_INT:
        case SCRIPT_INT:
            script_append_int(out, item.key);
            break;
    }
}

// The separator byte, then the word, as the word-reading rule has it. False
// when no word results. The separator stays consumed whatever it is; the
// byte that ends the word is consumed when it is white space and else given
// back; end of input ends a word too, a failed read does not.
bool script_read_word(std::FILE* in, std::string* word) {
    const int separator = std::fgetc(in);
    if (separator == EOF || !is_space(separator)) {
        return false;
    }
    char buffer[kTextCapacity + 1];
    int stored = 0;
    for (;;) {
        const int byte = std::fgetc(in);
        if (byte == EOF) {
            break;
        }
        if (byte >= 0x80 || is_space(byte) || stored == kTextCapacity) {
            if (!is_space(byte)) {
                (void)std::ungetc(byte, in);  // one byte: always given back
            }
            break;
        }
        buffer[stored++] = static_cast<char>(byte);
    }
    if (stored == 0 || std::ferror(in) != 0) {
        return false;
    }
    buffer[stored] = '\0';
    word->assign(buffer);  // up to the first NUL
    return true;
}

// An integer operand: the library's conversion into a long, which saturates
// far beyond the signed 32-bit range, then that range. kStatusOk with *have
// telling whether a number was read, or kStatusIntNotParsed for one out of
// range. A number whose reading met a failed read is not taken, even when
// the conversion made one.
int script_read_int(std::FILE* in, std::int32_t* key, bool* have) {
    long value = 0;
    *have = false;
    if (std::fscanf(in, "%li", &value) != 1 || std::ferror(in) != 0) {
        return kStatusOk;
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        return kStatusIntNotParsed;
    }
    *key = static_cast<std::int32_t>(value);
    *have = true;
    return kStatusOk;
}

// The operand of 'a', 'i' or 'r': kStatusOk with *have telling whether an
// item was read, or kStatusIntNotParsed: an integer out of range in every
// program that reads integers, and no number at all where the operand is
// one.
int script_read_operand(ScriptState* state, ScriptItem* item, bool* have) {
    item->key = 0;
    item->text.clear();
    *have = false;
    if (state->kind == SCRIPT_TEXT) {
        *have = script_read_word(state->in, &item->text);
        return kStatusOk;
    }
    const int status = script_read_int(state->in, &item->key, have);
    if (status != kStatusOk) {
        return status;
    }
    if (state->kind == SCRIPT_PAIR) {
        *have = *have && script_read_word(state->in, &item->text);
        return kStatusOk;
    }
    return *have ? kStatusOk : kStatusIntNotParsed;
}

void script_result_line(ScriptState* state, const char* operation, const ScriptItem& item,
                        bool result) {
    state->out->append("QUEUE ").append(operation).append(" ");
    script_append_item(state, item);
    state->out->append(result ? " RETURN VALUE 1\n" : " RETURN VALUE 0\n");
}

// 'a', 'i' and 'r'.
int script_operand_command(ScriptState* state, int letter) {
    ScriptItem item;
    bool have = false;
    const int status = script_read_operand(state, &item, &have);
    if (status != kStatusOk || !have) {
        return status;
    }
    std::vector<ScriptItem>& items = state->items;
    if (letter == 'r') {
        std::vector<ScriptItem> kept;
        for (ScriptItem& queued : items) {
            if (script_compare(queued, item) != 0) {
                kept.push_back(std::move(queued));
            }
        }
        const bool removed = kept.size() != items.size();
        items.swap(kept);
        script_result_line(state, "ERASE", item, removed);
        return kStatusOk;
    }
    const bool insert = letter == 'i';
    const bool accepted = state->kind != SCRIPT_INT || item.key >= 0;
    script_result_line(state, insert ? "INSERT" : "PUSH", item, accepted);
    if (accepted) {
        // Insert goes in front of the first item that does not rank ahead.
        std::size_t position = items.size();
        if (insert) {
            position = 0;
            while (position < items.size() && script_compare(items[position], item) > 0) {
                ++position;
            }
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    }
    return kStatusOk;
}

void script_pop(ScriptState* state) {
    std::vector<ScriptItem>& items = state->items;
    if (items.empty()) {
        state->out->append(state->kind == SCRIPT_INT
                               ? "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY\n"
                               : "QUEUE POP VALUE 'NULL'\n");
        return;
    }
    state->out->append("QUEUE POP VALUE ");
    script_append_item(state, items.front());
    state->out->append("\n");
    items.erase(items.begin());
}

void script_print(ScriptState* state) {
    for (std::size_t position = 0; position < state->items.size(); ++position) {
        state->out->append("QUEUE PRINT ITEM[");
        script_append_int(state->out, static_cast<std::int32_t>(position));
        state->out->append("] = ");
        script_append_item(state, state->items[position]);
        state->out->append("\n");
    }
}

// The command of a letter; the status that ends the run, or kStatusOk.
// *quit is set by 'q'.
int script_command(ScriptState* state, int letter, bool* quit) {
    switch (letter) {
        case 'a':
        case 'i':
        case 'r':
            return script_operand_command(state, letter);
        case 'g':
            script_pop(state);
            return kStatusOk;
        case 'p':
            script_print(state);
            return kStatusOk;
        case 's':
            state->out->append("QUEUE SIZE: ");
            script_append_int(state->out, static_cast<std::int32_t>(state->items.size()));
            state->out->append("\n");
            return kStatusOk;
        case 'c':
            state->out->append("QUEUE CLEAR\n");
            state->items.clear();
            return kStatusOk;
        case 'q':
            state->out->append("EXIT\n");
            *quit = true;
            return kStatusOk;
        default:
            return kStatusUnknownCommand;
    }
}

}  // namespace

int script_model_run(ScriptKind kind, const std::uint8_t* data, std::size_t size,
                     std::string* out) {
    ScriptState state{kind, input_stream_open(data, size), out, {}};
    int status = kStatusOk;
    bool quit = false;
    while (status == kStatusOk && !quit) {
        char byte = '\0';
        const int converted = std::fscanf(state.in, "%c", &byte);
        if (converted < 0) {
            // End of input, or a failed read, which no command can follow.
            status = std::ferror(state.in) != 0 ? kStatusUnexpectedInput : kStatusOk;
            break;
        }
        if (converted == 0) {
            status = kStatusUnexpectedInput;
            break;
        }
        const int letter = static_cast<unsigned char>(byte);
        if (is_space(letter)) {
            continue;
        }
        if (!is_letter(letter)) {
            status = kStatusNonAlpha;
            break;
        }
        status = script_command(&state, letter, &quit);
        // A read that failed inside the operand ends the run before the
        // command's own status (the integer programs' 103).
        if (std::ferror(state.in) != 0) {
            status = kStatusUnexpectedInput;
        }
    }
    (void)std::fclose(state.in);  // read only: nothing to lose
    return status;
}
