// The usage text that the four programs share, each program's own parts
// filled in from its ProgramUsage. It summarises the manual pages, which
// stay the full reference.
#include "drivers/usage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drivers/command_loop.h"

#ifndef QUEUE_VERSION
#error "QUEUE_VERSION must hold the project version"
#endif

namespace {

// The whole text in one formatted write.
void usage_write_help(std::FILE* out, const ProgramUsage* usage) {
    const char* name = usage->program;
    const char* operand = usage->operand;
    // A failed write shows at the end of the process, with the rest of the output.
    static_cast<void>(
        std::fprintf(out,
                     "Usage: %s < SCRIPT\n"
                     "       %s --help | --version\n"
                     "Runs the one-letter commands of SCRIPT on one queue and writes one trace\n"
                     "line per operation to standard output. The script is read from standard\n"
                     "input only, for example:  %s < script.txt\n"
                     "A file name given as an argument is ignored, like any other argument.\n"
                     "The queue holds %s;\n"
                     "insert (i) keeps it greatest first.\n"
                     "\n"
                     "Commands (white space between them is skipped):\n"
                     "  a %-9s append at the tail\n"
                     "  i %-9s insert before the first item that does not rank ahead\n"
                     "  r %-9s remove every equal item\n"
                     "  g           pop the head item\n"
                     "  p           print every item, head first\n"
                     "  s           write the number of items\n"
                     "  c           empty the queue\n"
                     "  q           quit\n"
                     "\n"
                     "%s\n"
                     "\n"
                     "Exit status:\n"
                     "  0    end of input where a command is expected, or q\n"
                     "  1    standard output could not be written\n"
                     "  100  standard input could not be read\n"
                     "  101  a byte that is neither white space nor a letter\n"
                     "  102  a letter that is not a command\n"
                     "%s"
                     "\n"
                     "Full manual: man 1 %s\n"
                     "  (in a build tree: man -l man/%s.1, from the build folder)\n",
                     name, name, name, usage->items, operand, operand, operand, usage->operand_rule,
                     usage->integer_exit, name, name));
}

// The bytes of `text`, without its NUL, at `cursor`; the end of them.
char* usage_put(char* cursor, const char* text) {
    while (*text != '\0') {
        *cursor++ = *text++;
    }
    return cursor;
}

// The argument as usage_name_ignored shows it, without its quotes.
char* usage_put_argument(char* cursor, const char* argument) {
    static const char kHex[] = "0123456789abcdef";
    const std::size_t length = std::strlen(argument);
    const std::size_t shown = std::min(length, USAGE_SHOWN_ARGUMENT);
    for (std::size_t at = 0; at < shown; ++at) {
        const auto byte = static_cast<unsigned char>(argument[at]);
        if (byte >= ' ' && byte <= '~' && byte != '\\') {
            *cursor++ = static_cast<char>(byte);
            continue;
        }
        *cursor++ = '\\';
        *cursor++ = 'x';
        *cursor++ = kHex[byte >> 4U];
        *cursor++ = kHex[byte & 0xfU];
    }
    *cursor++ = '\'';
    if (shown < length) {
        cursor = usage_put(cursor, "...");
    }
    return cursor;
}

}  // namespace

void usage_name_ignored(int argc, const char* const* argv, const char* program, int err_fd) {
    constexpr char kIgnored[] = " is ignored; the script is read from standard input\n";
    constexpr std::size_t kNameMost = 64;  // far above the programs' names
    // The name, ": the argument '", every byte escaped, "'...", the rest.
    char line[kNameMost + 16 + 4 * USAGE_SHOWN_ARGUMENT + 4 + sizeof kIgnored];
    const std::size_t name_length = strnlen(program, kNameMost);
    for (int index = 1; index < argc; ++index) {
        std::memcpy(line, program, name_length);
        char* cursor = usage_put(line + name_length, ": the argument '");
        cursor = usage_put_argument(cursor, argv[index]);
        cursor = usage_put(cursor, kIgnored);
        // As with the run's messages: standard error is the last place to
        // tell anything, so a failed write is given up.
        [[maybe_unused]] const ssize_t written = write(err_fd, line,
                                                       static_cast<std::size_t>(cursor - line));
    }
}

int usage_run_option(int argc, const char* const* argv, const ProgramUsage* usage) {
    if (argc != 2) {
        return USAGE_NOT_AN_OPTION;
    }
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) {
        return USAGE_NOT_AN_OPTION;
    }
    if (!help) {
        static_cast<void>(
            std::fprintf(stdout, "%s (ordered_queue) %s\n", usage->program, QUEUE_VERSION));
        return STATUS_OK;
    }
    usage_write_help(stdout, usage);
    return STATUS_OK;
}
