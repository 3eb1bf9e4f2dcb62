// Failed reads and lost output, in-process on streams that fail on demand.
//
// A read that fails ends the run of every program with status 100 wherever
// it happens (between commands, inside a word, a pair's key or separator,
// an integer operand), ahead of 103, while end of input at the same place
// keeps its status (and ends a word as white space would). The script
// source fails like a transient error: after the failure it would hand out
// the rest of the script, so a program that read on would show it, and the
// source counts every read after the failure.
//
// command_loop_flush_output turns any write lost on the way, however long
// before the end, into status 1 with the error of the failed write, even
// when the final flush has nothing left to write and errno has changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "drivers/programs.h"

namespace {

using ProgramRun = int (*)(DriverIo* io);

constexpr char kUnexpectedInput[] = "ERROR: Unexpected input\n";
constexpr char kIntNotParsed[] = "ERROR: expected int value has not been parsed\n";
constexpr char kUnknownCommand[] = "ERROR: unknown command, terminate parsing\n";
constexpr char kOutputLost[] = "ERROR: standard output could not be written: ";

// Standard error of a run: a pipe, read back whole once the run is over.
struct ErrorPipe {
    int read_fd;
    int write_fd;
};

ErrorPipe error_pipe_open() {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    }
    return ErrorPipe{fds[0], fds[1]};
}

// Everything written so far; closes both ends.
std::string error_pipe_drain(ErrorPipe pipe) {
    std::string text;
    char chunk[256];
    for (ssize_t got = read(pipe.read_fd, chunk, sizeof chunk); got > 0;
         got = read(pipe.read_fd, chunk, sizeof chunk)) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    (void)close(pipe.read_fd);
    (void)close(pipe.write_fd);
    return text;
}

// The script, cut at `cut`: there the read fails with EIO (or, when `fails`
// is false, the input ends).
struct ScriptSource {
    std::string script;
    std::size_t cut;
    bool fails;
    std::size_t delivered;
    bool failed;
    int reads_after_failure;
};

ssize_t script_source_read(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<ScriptSource*>(cookie);
    if (source->failed) {
        ++source->reads_after_failure;
    } else if (source->delivered == source->cut) {
        if (!source->fails) {
            return 0;
        }
        source->failed = true;
        errno = EIO;
        return -1;
    }
    // Before the cut up to it; after the failure, the rest of the script.
    const std::size_t end = source->failed ? source->script.size() : source->cut;
    const std::size_t count = std::min(size, end - source->delivered);
    std::memcpy(buffer, source->script.data() + source->delivered, count);
    source->delivered += count;
    return static_cast<ssize_t>(count);
}

std::FILE* script_source_open(ScriptSource* source) {
    cookie_io_functions_t functions{};
    functions.read = script_source_read;
    return fopencookie(source, "r", functions);
}

struct ReadFailureCase {
    const char* name;
    ProgramRun run;
    const char* script;
    std::size_t cut;
    bool fails;  // false: the input ends at the cut, a control
    int status;
    const char* out;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr bool kFails = true;
constexpr bool kEnds = false;

const ReadFailureCase kReadFailureCases[] = {
    // text_driver: the word and its separator.
    {"text_between_commands", text_driver_run, "s\ns\n", 2, kFails, 100, "QUEUE SIZE: 0\n"},
    {"text_in_separator", text_driver_run, "a apple\ns\n", 1, kFails, 100, ""},
    {"text_in_word", text_driver_run, "a apple\ns\n", 4, kFails, 100, ""},
    {"text_where_word_ends", text_driver_run, "a apple\ns\n", 7, kFails, 100, ""},
    {"text_end_in_word", text_driver_run, "a apple\ns\n", 4, kEnds, 0,
     "QUEUE PUSH 'ap' RETURN VALUE 1\n"},
    // pair_driver: key, separator, word.
    {"pair_in_key", pair_driver_run, "a 12 apple\ns\n", 3, kFails, 100, ""},
    {"pair_in_signed_key", pair_driver_run, "a -7 apple\ns\n", 3, kFails, 100, ""},
    {"pair_in_separator", pair_driver_run, "a 12 apple\ns\n", 4, kFails, 100, ""},
    {"pair_in_word", pair_driver_run, "a 12 apple\ns\n", 7, kFails, 100, ""},
    {"pair_between_commands", pair_driver_run, "a 1 x\ns\n", 6, kFails, 100,
     "QUEUE PUSH (1, 'x') RETURN VALUE 1\n"},
    {"pair_end_in_separator", pair_driver_run, "a 12 apple\ns\n", 4, kEnds, 0, ""},
    {"pair_end_in_word", pair_driver_run, "a 12 apple\ns\n", 7, kEnds, 0,
     "QUEUE PUSH (12, 'ap') RETURN VALUE 1\n"},
    // boxed_int_driver: 100 comes ahead of 103; a number cut short is lost.
    {"boxed_before_operand", boxed_int_driver_run, "a 5\na 6\n", 5, kFails, 100,
     "QUEUE PUSH 5 RETURN VALUE 1\n"},
    {"boxed_in_digits", boxed_int_driver_run, "a 123\ns\n", 4, kFails, 100, ""},
    {"boxed_in_hexadecimal", boxed_int_driver_run, "a 0x1f\ns\n", 5, kFails, 100, ""},
    {"boxed_end_before_operand", boxed_int_driver_run, "a 5\na 6\n", 5, kEnds, 103,
     "QUEUE PUSH 5 RETURN VALUE 1\n"},
    {"boxed_end_in_digits", boxed_int_driver_run, "a 123\ns\n", 4, kEnds, 0,
     "QUEUE PUSH 12 RETURN VALUE 1\n"},
    // int_driver: the same operand rules through its own commands.
    {"int_in_erase_operand", int_driver_run, "a 5\nr 5\n", 6, kFails, 100,
     "QUEUE PUSH 5 RETURN VALUE 1\n"},
    {"int_between_commands", int_driver_run, "a 5\np\n", 4, kFails, 100,
     "QUEUE PUSH 5 RETURN VALUE 1\n"},
    {"int_in_sign", int_driver_run, "i -3\ns\n", 3, kFails, 100, ""},
    {"int_end_before_operand", int_driver_run, "a 5\nr", 5, kEnds, 103,
     "QUEUE PUSH 5 RETURN VALUE 1\n"},
};

const char* message_of(int status) {
    switch (status) {
        case 100:
            return kUnexpectedInput;
        case 103:
            return kIntNotParsed;
        default:
            return "";
    }
}

class ScriptReadFailure : public testing::TestWithParam<ReadFailureCase> {};

TEST_P(ScriptReadFailure, EndsTheRunAndReadsNoFurther) {
    const ReadFailureCase& c = GetParam();
    ScriptSource source{c.script, c.cut, c.fails, 0, false, 0};
    std::FILE* in = script_source_open(&source);
    ASSERT_NE(in, nullptr);
    char* out_bytes = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_bytes, &out_size);
    ASSERT_NE(out, nullptr);
    const ErrorPipe err = error_pipe_open();

    DriverIo io = driver_io(in, out, err.write_fd);
    const int status = c.run(&io);
    (void)std::fclose(in);  // read only: nothing to lose
    ASSERT_EQ(std::fclose(out), 0);
    const std::string transcript(out_bytes, out_size);
    std::free(out_bytes);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(transcript, c.out);
    EXPECT_EQ(error_pipe_drain(err), message_of(c.status));
    EXPECT_EQ(source.reads_after_failure, 0);
    EXPECT_EQ(source.failed, c.fails) << "the run never reached the cut";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptReadFailure, testing::ValuesIn(kReadFailureCases),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Standard output: takes whole writes until `capacity` bytes are stored,
// then fails every write with `error`, or only the first when `transient`;
// a later failure sets `later_error` instead when that is not 0.
struct OutputSink {
    std::string stored;
    std::size_t capacity;
    int error;
    int later_error;
    bool transient;
    bool failed;
    int writes;
};

ssize_t output_sink_write(void* cookie, const char* bytes, std::size_t size) {
    auto* sink = static_cast<OutputSink*>(cookie);
    ++sink->writes;
    if (sink->stored.size() + size > sink->capacity && !(sink->transient && sink->failed)) {
        errno = sink->failed && sink->later_error != 0 ? sink->later_error : sink->error;
        sink->failed = true;
        return -1;
    }
    sink->stored.append(bytes, size);
    return static_cast<ssize_t>(size);
}

struct OutputLossCase {
    const char* name;
    ProgramRun run;
    std::string script;
    std::size_t capacity;
    int error;
    int later_error;
    bool transient;
    int status;
    std::string err;
    bool final_flush_writes;  // whether the final flush has bytes left to write
};

void PrintTo(const OutputLossCase& c, std::ostream* os) {
    *os << c.name;
}

std::string lost_message(int error) {
    return std::string(kOutputLost) + std::strerror(error) + "\n";
}

// The stream's buffer. Lines of "QUEUE SIZE: 0\n" are 14 bytes, so the 10th
// line fills it and makes the first write; the library writes the rest of
// that line straight through below 128 bytes, so the buffer is no smaller.
constexpr std::size_t kBuffer = 128;

// `count` size commands.
std::string size_lines(int count) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        script += "s\n";
    }
    return script;
}

const OutputLossCase kOutputLossCases[] = {
    {"all_written", text_driver_run, size_lines(10) + "z", 1000, ENOSPC, 0, false, 102,
     kUnknownCommand, true},
    {"nothing_written", text_driver_run, "  \n", 0, ENOSPC, 0, false, 0, "", false},
    // The first buffer fails, and so does the final flush of the line after.
    {"lost_and_final_flush_fails", text_driver_run, size_lines(11), 0, ENOSPC, 0, false, 1,
     lost_message(ENOSPC), true},
    // The last line fills the buffer, its write fails, and the rest of the
    // line goes with it: the final flush finds nothing and succeeds.
    {"lost_with_nothing_left", text_driver_run, size_lines(10), 0, EFBIG, 0, false, 1,
     lost_message(EFBIG), false},
    // Only the first write fails; the final flush succeeds, and the
    // transcript still has a hole.
    {"lost_by_a_transient_failure", text_driver_run, size_lines(11), 0, EIO, 0, true, 1,
     lost_message(EIO), true},
    {"script_error_then_loss", text_driver_run, size_lines(11) + "z", 0, ENOSPC, 0, false, 1,
     std::string(kUnknownCommand) + lost_message(ENOSPC), true},
    // The limit is reached inside a fixed line: nine size lines leave two
    // bytes of the buffer for "QUEUE CLEAR\n" or "EXIT\n". The rest of the
    // line is lost with the buffer, so only that line's write knows why.
    {"lost_inside_the_clear_line", text_driver_run, size_lines(9) + "c\n", 0, EFBIG, 0, false, 1,
     lost_message(EFBIG), false},
    {"lost_inside_the_exit_line", text_driver_run, size_lines(9) + "q\n", 0, EFBIG, 0, false, 1,
     lost_message(EFBIG), false},
    // After the failure (the 10th line) ten more lines make another write,
    // which fails with another error, the line after them is left for the
    // final flush, and an out-of-range number ends the run: the reason
    // stays the first failure's, after the run's own message.
    {"lost_then_out_of_range_number", boxed_int_driver_run,
     size_lines(21) + "a 99999999999999999999\n", 0, ENOSPC, EIO, false, 1,
     std::string(kIntNotParsed) + lost_message(ENOSPC), true},
};

class OutputLoss : public testing::TestWithParam<OutputLossCase> {};

TEST_P(OutputLoss, GivesStatusOneWithTheFailedWritesError) {
    const OutputLossCase& c = GetParam();
    std::string script = c.script;
    std::FILE* in = fmemopen(script.data(), script.size(), "r");
    ASSERT_NE(in, nullptr);
    OutputSink sink{{}, c.capacity, c.error, c.later_error, c.transient, false, 0};
    cookie_io_functions_t functions{};
    functions.write = output_sink_write;
    std::FILE* out = fopencookie(&sink, "w", functions);
    ASSERT_NE(out, nullptr);
    // With a null buffer the library would keep its own size.
    char buffer[kBuffer];
    ASSERT_EQ(setvbuf(out, buffer, _IOFBF, sizeof buffer), 0);
    const ErrorPipe err = error_pipe_open();

    DriverIo io = driver_io(in, out, err.write_fd);
    const int run_status = c.run(&io);
    const int writes_in_run = sink.writes;
    errno = ERANGE;  // as a later operand conversion may leave it
    const int status = command_loop_flush_output(&io, run_status);
    const bool final_flush_wrote = sink.writes > writes_in_run;
    (void)std::fclose(in);   // read only: nothing to lose
    (void)std::fclose(out);  // flushed above; its outcome is what was tested

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(error_pipe_drain(err), c.err);
    EXPECT_EQ(final_flush_wrote, c.final_flush_writes) << "the case does not test what it says";
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputLoss, testing::ValuesIn(kOutputLossCases),
                         [](const testing::TestParamInfo<OutputLossCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
