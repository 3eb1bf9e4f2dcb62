// The programs' two options, --help and --version. Each is honoured only as
// the one and only argument; any other arguments are ignored, since a
// program reads nothing but its script, and the script runs.
#ifndef DRIVERS_USAGE_H
#define DRIVERS_USAGE_H

// Status of a run that the options did not take over.
constexpr int USAGE_NOT_AN_OPTION = -1;

// With exactly one argument, "--help" or "--version", writes the usage text
// or the name and version of `program` to standard output, reads nothing,
// and returns STATUS_OK; whether the text was written out is checked with
// the rest of the output, at the end of the process. USAGE_NOT_AN_OPTION for
// any other arguments, after doing nothing.
int usage_run_option(int argc, const char* const* argv, const char* program);

#endif
