// Uses of what the portable build forbids, one per macro: with
// drivers/io/stdio_poison.h forced in, each must fail to compile. Without
// a macro the file uses only what that build allows, and compiles.
#include <cstdio>

int main() {
#if defined(USE_FERROR_UNLOCKED)
    return ferror_unlocked(stdin);
#elif defined(USE_FWRITE_UNLOCKED)
    return static_cast<int>(fwrite_unlocked("x", 1, 1, stdout));
#elif defined(USE_UFLOW)
    return __uflow(stdin);
#elif defined(USE_READ_FIELD)
    return stdin->_IO_read_ptr != nullptr ? 1 : 0;
#elif defined(USE_WRITE_FIELD)
    return stdout->_IO_write_end != nullptr ? 1 : 0;
#else
    return getc_unlocked(stdin) == EOF && std::ferror(stdin) != 0 ? 1 : 0;
#endif
}
