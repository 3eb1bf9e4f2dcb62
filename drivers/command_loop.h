// The command loop that every program runs: it reads one-letter commands,
// skips white space between them, hands each queue command to the program's
// table, and ends the run at end of input, at 'q' or at the first script
// error, with the clean-up at every way out.
#ifndef DRIVERS_COMMAND_LOOP_H
#define DRIVERS_COMMAND_LOOP_H

#include <cstdint>
#include <cstdio>

// Run statuses, which become the exit status. 100 to 103 are the character
// codes of d, e, f and g.
enum RunStatus : int {
    STATUS_OK = 0,
    STATUS_UNEXPECTED_INPUT = 100,
    STATUS_NON_ALPHA = 101,
    STATUS_UNKNOWN_COMMAND = 102,
    STATUS_INT_NOT_PARSED = 103,
};

// The streams of one run: commands and operands come from `in`, trace lines
// go to `out`, error messages to the descriptor `err_fd` by one raw write.
struct DriverIo {
    std::FILE* in;
    std::FILE* out;
    int err_fd;
};

// A command with an operand: STATUS_OK to read on, or the status that ends
// the run (STATUS_INT_NOT_PARSED).
using OperandCommandFn = int (*)(void* context, const DriverIo* io);
using CommandFn = void (*)(void* context, const DriverIo* io);

// What one program brings to the loop; `context` is its queue handle.
struct DriverTable {
    OperandCommandFn push;                // a
    OperandCommandFn insert;              // i
    OperandCommandFn erase;               // r
    CommandFn pop;                        // g
    CommandFn print;                      // p
    std::int32_t (*size)(void* context);  // s
    void (*clear)(void* context);         // c, after "QUEUE CLEAR"
    void (*finish)(void* context);        // once, at the end of every run
};

// Runs the script on io->in to its end and returns the run status. The
// error message, if any, is written before table->finish runs.
int command_loop_run(const DriverTable* table, void* context, const DriverIo* io);

// The error message of a status as one raw write; nothing for STATUS_OK.
void command_loop_report(int err_fd, int status);

// The process's own streams: standard input, standard output, descriptor 2.
DriverIo driver_standard_io();

#endif
