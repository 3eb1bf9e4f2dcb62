// Arms the allocation failure of a test build of a program from its
// environment, before main runs:
//   FAIL_ALLOC_AT=N     the Nth allocation fails
//   FAIL_ALLOC_FROM=N   the Nth and every later allocation fail
//   FAIL_ALLOC_REPORT=F at exit, "<allocations> <failures>\n" is written to F
// Only the fault-injection builds of the programs link this file.
#include <cstdio>
#include <cstdlib>

#include "tests/support/fail_alloc.h"

namespace {

const char* report_path = nullptr;

// A report that cannot be written is said on standard error, so that a
// sweep reading it fails on the message rather than on a missing count.
void write_report() {
    std::FILE* report = std::fopen(report_path, "w");
    if (report == nullptr) {
        (void)std::fprintf(stderr, "fail_alloc: cannot open the report %s\n", report_path);
        return;
    }
    const bool written = std::fprintf(report, "%ld %ld\n", fail_alloc_count(),
                                      fail_alloc_failures()) > 0;
    if (std::fclose(report) != 0 || !written) {
        (void)std::fprintf(stderr, "fail_alloc: cannot write the report %s\n", report_path);
    }
}

__attribute__((constructor)) void arm_from_environment() {
    if (const char* at = std::getenv("FAIL_ALLOC_AT")) {
        fail_alloc_at(std::strtol(at, nullptr, 10));
    } else if (const char* from = std::getenv("FAIL_ALLOC_FROM")) {
        fail_alloc_from(std::strtol(from, nullptr, 10));
    }
    report_path = std::getenv("FAIL_ALLOC_REPORT");
    if (report_path != nullptr && std::atexit(write_report) != 0) {
        (void)std::fprintf(stderr, "fail_alloc: cannot arrange the report %s\n", report_path);
    }
}

}  // namespace
