/*
 * Runs a driver program and the reference model on the same bytes and aborts through fuzz_expect
 * at the first disagreement. The program writes into a memory stream that is shared by all runs,
 * so each run flushes it, measures it, compares its bytes and then rewinds it for the next.
 */
#include "fuzz/driver_harness.h"

#include <fcntl.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_stream.h"

namespace {

struct HarnessSinks {
    std::FILE* out;
    char* out_buffer;  // kept up to date by open_memstream on every flush
    std::size_t out_size;
    int err_fd;
};

HarnessSinks* harness_sinks() {
    // Static because open_memstream keeps the addresses of out_buffer and out_size and stores
    // through them at later flushes. A null out marks the first call.
    static HarnessSinks sinks{nullptr, nullptr, 0, -1};
    if (sinks.out == nullptr) {
        sinks.out = open_memstream(&sinks.out_buffer, &sinks.out_size);
        sinks.err_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        fuzz_expect(sinks.out != nullptr && sinks.err_fd >= 0, "cannot open the output sinks");
    }
    return &sinks;
}

// Checked apart from the reference, so a status on which both sides agree must still be one of
// these.
bool harness_status_known(const HarnessProgram* program, int status) {
    switch (status) {
        case STATUS_OK:
        case STATUS_UNEXPECTED_INPUT:
        case STATUS_NON_ALPHA:
        case STATUS_UNKNOWN_COMMAND:
            return true;
        case STATUS_INT_NOT_PARSED:
            return program->int_operands;
        default:
            return false;
    }
}

// Names the first line in which the two outputs differ.
void harness_expect_output(const HarnessProgram* program, std::string_view got,
                           std::string_view want) {
    if (got == want) {
        return;
    }
    std::size_t start = 0;
    std::size_t line = 1;
    for (std::size_t at = 0; at < got.size() && at < want.size() && got[at] == want[at]; ++at) {
        if (got[at] == '\n') {
            start = at + 1;
            line += 1;
        }
    }
    // start is at most the size of either output, so substr cannot throw; without a further
    // newline the rest of the output is taken.
    const std::string_view got_line = got.substr(start, got.substr(start).find('\n'));
    const std::string_view want_line = want.substr(start, want.substr(start).find('\n'));
    // The suffix tells an output that has ended from one with an empty line, as both show as "".
    fuzz_expect(false, R"(%s: output line %zu is "%.*s", the reference has "%.*s"%s)",
                program->name, line, static_cast<int>(got_line.size()), got_line.data(),
                static_cast<int>(want_line.size()), want_line.data(),
                start >= got.size() ? " (output ends)" : (start >= want.size() ? " (extra)" : ""));
}

}  // namespace

int harness_run(const HarnessProgram* program, const std::uint8_t* data, std::size_t size) {
    HarnessSinks* sinks = harness_sinks();
    std::FILE* in = input_stream_open(data, size);
    DriverIo io = driver_io(in, sinks->out, sinks->err_fd);
    const int status = program->run(&io);
    (void)std::fclose(in);  // read only: nothing to lose
    fuzz_expect(harness_status_known(program, status), "%s returned status %d", program->name,
                status);

    // Must come before out_buffer is read: the stream may have moved its buffer while growing, and
    // the pointer is brought up to date by the flush.
    fuzz_expect(std::fflush(sinks->out) == 0, "cannot flush the output");
    // The position marks where this run stopped writing. After a run of 40 bytes, one of 12 gives
    // 12, and the older bytes behind it stay out of the comparison.
    const long written = std::ftell(sinks->out);
    fuzz_expect(written >= 0, "cannot tell the output size");
    std::string want;
    const int want_status = script_model_run(program->kind, data, size, &want);
    harness_expect_output(
        program, std::string_view(sinks->out_buffer, static_cast<std::size_t>(written)), want);
    // Comes after the output check, so when both differ the report names the differing line.
    fuzz_expect(status == want_status, "%s returned status %d, the reference %d", program->name,
                status, want_status);
    // The next run overwrites from the start; without this its output would follow this run's and
    // the comparison would fail.
    std::rewind(sinks->out);
    return status;
}
