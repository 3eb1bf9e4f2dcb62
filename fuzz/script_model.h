// A reference for the four programs: an independent interpreter of the
// command script that yields the exact standard output and run status that
// the program must produce. It follows the programs' rules step by step on
// its own stream over the same bytes, reading integer operands with the C
// library's "%li" conversion itself (the syntax of "%i", into a long whose
// range it checks apart) and words by the word-reading rule, and keeps the
// queue as a vector with the programs' ordering.
//
// It assumes that every allocation succeeds, which holds under the fuzzers
// (the sanitizer allocator aborts instead of returning null) and the replay
// driver.
#ifndef FUZZ_SCRIPT_MODEL_H
#define FUZZ_SCRIPT_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>

// The item kind of a program: how its operand is read, how it is printed,
// and which values its queue refuses.
enum ScriptKind {
    SCRIPT_TEXT,       // a word; '<word>'
    SCRIPT_PAIR,       // a key and a word; (<key>, '<word>')
    SCRIPT_BOXED_INT,  // an integer; <value>
    SCRIPT_INT,        // an integer, negative ones refused; <value>
};

// Runs the script `data` as the program of `kind` would, appends the
// expected standard output to `out` and returns the expected status.
int script_model_run(ScriptKind kind, const std::uint8_t* data, std::size_t size, std::string* out);

#endif
