// Test-only failure of the global operator new, the allocator that the
// facade makes its items with (new(std::nothrow)) and that std::string's
// buffers come from (the throwing form). A binary that links fail_new.cpp
// replaces the global operator new and delete with counted ones over the
// C heap; armed, the chosen call fails: the nothrow form gives null, the
// other throws std::bad_alloc. It links with fail_alloc too, whose malloc
// counter it leaves alone.
#ifndef TESTS_SUPPORT_FAIL_NEW_H
#define TESTS_SUPPORT_FAIL_NEW_H

// The nth operator new from now (1 = the very next) fails; later ones
// succeed again.
void fail_new_at(long n);
// No operator new fails; the count starts again at 0.
void fail_new_reset();
// Calls of operator new since the last arm or reset, failed ones included.
long fail_new_count();
// Calls that were made to fail since the last arm or reset.
long fail_new_failures();

#endif
