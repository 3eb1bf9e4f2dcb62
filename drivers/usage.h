// The programs' two options, --help and --version. Each is honoured only as
// the one and only argument; any other arguments are ignored, since a
// program reads nothing but its script, and the script runs, after each
// ignored argument is named on standard error.
#ifndef DRIVERS_USAGE_H
#define DRIVERS_USAGE_H

#include <cstddef>

// Status of a run that the options did not take over.
constexpr int USAGE_NOT_AN_OPTION = -1;

// What sets one program's usage text apart from the others'; each program
// gives its own beside its commands (programs.h).
struct ProgramUsage {
    const char* program;
    const char* items;         // what the queue holds
    const char* operand;       // the operand's name in the command list
    const char* operand_rule;  // how it is read
    const char* integer_exit;  // the line of status 103, or "" where no run ends so
};

// The line of status 103 in the programs whose integer operand can be
// unreadable.
constexpr char USAGE_INTEGER_EXIT[] = "  103  an integer operand could not be read\n";

// With exactly one argument, "--help" or "--version", writes the usage text
// or the name and version of usage->program to standard output, reads
// nothing, and returns STATUS_OK; whether the text was written out is
// checked with the rest of the output, at the end of the process.
// USAGE_NOT_AN_OPTION for any other arguments, after doing nothing.
int usage_run_option(int argc, const char* const* argv, const ProgramUsage* usage);

// The longest part of an argument that usage_name_ignored shows.
constexpr std::size_t USAGE_SHOWN_ARGUMENT = 64;

// For a run that the options did not take over: one line to the descriptor
// `err_fd` for each of argv[1] to argv[argc - 1], each by one raw write,
// "<program>: the argument '<argument>' is ignored; the script is read from
// standard input". Shown are the argument's first USAGE_SHOWN_ARGUMENT
// bytes, then "..." after the quote when there are more; a backslash and
// every byte outside ' ' to '~' are written as \xHH, so the line holds no
// control byte and tells every argument apart.
void usage_name_ignored(int argc, const char* const* argv, const char* program, int err_fd);

#endif
