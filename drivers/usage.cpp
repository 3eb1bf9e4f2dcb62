// Usage texts of the four programs. They summarise the manual pages, which
// stay the full reference.
#include "drivers/usage.h"

#include <cstdio>
#include <cstring>

#ifndef QUEUE_VERSION
#error "QUEUE_VERSION must hold the project version"
#endif

namespace {

// What sets one program's text apart from the others'.
struct ProgramUsage {
    const char* program;
    const char* queue;          // what the queue holds
    const char* operand;        // the operand's name in the command list
    const char* operand_rule;   // how it is read
    bool integer_operand_exit;  // whether status 103 can end a run
};

constexpr ProgramUsage usage_table[] = {
    {
        "text_driver",  // program
        "an ordered queue of words, greatest first",
        "WORD",
        "WORD: 1 to 128 bytes after exactly one white-space byte, ended by white space.",
        false,  // integer_operand_exit
    },
    {
        "pair_driver",  // program
        "an ordered queue of (key, word) pairs, by key then word, greatest first",
        "KEY WORD",
        "KEY: an integer (decimal, 0x hexadecimal or 0 octal); WORD as in text_driver,\n"
        "1 to 128 bytes after exactly one white-space byte.",
        false,  // integer_operand_exit
    },
    {
        "boxed_int_driver",  // program
        "an ordered queue of signed 32-bit integers, greatest first",
        "N",
        "N: an integer, decimal, 0x hexadecimal or 0 octal.",
        true,  // integer_operand_exit
    },
    {
        "int_driver",  // program
        "the queue of non-negative 32-bit integers, greatest first",
        "N",
        "N: an integer, decimal, 0x hexadecimal or 0 octal; negative values are refused.",
        true,  // integer_operand_exit
    },
};

const ProgramUsage* usage_find(const char* program) {
    for (const ProgramUsage& usage : usage_table) {
        if (std::strcmp(usage.program, program) == 0) {
            return &usage;
        }
    }
    return nullptr;
}

void usage_write_help(std::FILE* out, const ProgramUsage* usage) {
    const char* name = usage->program;
    const char* operand = usage->operand;
    std::fprintf(out,
                 "Usage: %s < SCRIPT\n"
                 "       %s --help | --version\n"
                 "Runs the one-letter commands of SCRIPT, read from standard input, on\n"
                 "%s, and writes one trace line per operation\n"
                 "to standard output. Other arguments are ignored.\n"
                 "\n"
                 "Commands (white space between them is skipped):\n",
                 name, name, usage->queue);
    std::fprintf(out, "  a %-9s append at the tail\n", operand);
    std::fprintf(out, "  i %-9s insert before the first item that does not rank ahead\n", operand);
    std::fprintf(out, "  r %-9s remove every equal item\n", operand);
    std::fputs("  g           pop the head item\n"
               "  p           print every item, head first\n"
               "  s           write the number of items\n"
               "  c           empty the queue\n"
               "  q           quit\n",
               out);
    std::fprintf(out,
                 "%s\n"
                 "\n"
                 "Exit status:\n"
                 "  0    end of input where a command is expected, or q\n"
                 "  1    standard output could not be written\n"
                 "  100  a read of standard input converted nothing\n"
                 "  101  a byte that is neither white space nor a letter\n"
                 "  102  a letter that is not a command\n",
                 usage->operand_rule);
    if (usage->integer_operand_exit) {
        std::fputs("  103  an integer operand could not be read\n", out);
    }
    std::fprintf(out, "\nFull manual: man 1 %s\n", name);
}

}  // namespace

int usage_run_option(int argc, const char* const* argv, const char* program) {
    if (argc != 2) {
        return USAGE_NOT_AN_OPTION;
    }
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) {
        return USAGE_NOT_AN_OPTION;
    }
    std::FILE* out = stdout;
    if (help) {
        const ProgramUsage* usage = usage_find(program);
        if (usage == nullptr) {
            // Every program in the build has a row; a missing one is a
            // build fault that the options test shows.
            std::fprintf(stderr, "%s: no usage text\n", program);
            return 1;
        }
        usage_write_help(out, usage);
    } else {
        std::fprintf(out, "%s (ordered_queue) %s\n", program, QUEUE_VERSION);
    }
    // Written out here, so that a full disk or a closed pipe is reported by
    // the status rather than lost at exit.
    return std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
}
