// The command loop that every program runs: it reads one-letter commands,
// skips white space between them, hands each queue command to the program's
// table, and ends the run at end of input, at 'q', at the first script error
// or at the first failed read, with the clean-up at every way out.
#ifndef DRIVERS_COMMAND_LOOP_H
#define DRIVERS_COMMAND_LOOP_H

#include <cstdint>
#include <cstdio>

#include "drivers/io/trace.h"

// Run statuses, which become the exit status. 100 to 103 are the character
// codes of d, e, f and g. STATUS_UNEXPECTED_INPUT is also a failed read of
// the input: a read error is no end of input, and the run must not pass for
// one that read the whole script. STATUS_OUTPUT_LOST comes only from
// command_loop_flush_output, at the end of the process.
enum RunStatus : int {
    STATUS_OK = 0,
    STATUS_OUTPUT_LOST = 1,
    STATUS_UNEXPECTED_INPUT = 100,
    STATUS_NON_ALPHA = 101,
    STATUS_UNKNOWN_COMMAND = 102,
    STATUS_INT_NOT_PARSED = 103,
};

// The streams of one run: commands and operands come from `in`, trace lines
// go to `out` (with the record of its first failed write), error messages
// to the descriptor `err_fd` by one raw write.
struct DriverIo {
    std::FILE* in;
    TraceOutput out;
    int err_fd;
};

// A command with an operand: STATUS_OK to read on, or the status that ends
// the run (STATUS_INT_NOT_PARSED).
using OperandCommandFn = int (*)(void* context, DriverIo* io);
using CommandFn = void (*)(void* context, DriverIo* io);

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
// error message, if any, is written before table->finish runs. A read of
// io->in that fails (its error indicator set), in the loop or inside an
// operand, ends the run with STATUS_UNEXPECTED_INPUT, ahead of whatever the
// command made of it, and nothing more is read.
int command_loop_run(const DriverTable* table, void* context, DriverIo* io);

// The end of a process's run: flushes io->out once and returns `status`
// when everything written to it was written out. Otherwise (a write failed,
// now or earlier in the run) writes "ERROR: standard output could not be
// written: <reason>" to io->err_fd in one raw write and returns
// STATUS_OUTPUT_LOST. A broken pipe ends the process by SIGPIPE before this,
// unless the signal is ignored.
int command_loop_flush_output(DriverIo* io, int status);

// The streams given, with no failed write recorded yet.
DriverIo driver_io(std::FILE* in, std::FILE* out, int err_fd);
// The process's own streams: standard input, standard output, descriptor 2.
DriverIo driver_standard_io();

#endif
