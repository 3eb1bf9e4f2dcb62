// The C consumer's checks of both libraries, compiled as C++17: the C
// interface through the installed headers from C++ (their extern "C" and
// <cstdint> paths), linked and run as a C++ program would.
#include "../c_consumer/main.c"  // NOLINT(bugprone-suspicious-include): the same checks as C++
