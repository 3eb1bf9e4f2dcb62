// Forced into every source of the programs by the portable stdio build
// (QUEUE_PORTABLE_STDIO; -include): after it, a GNU-only stdio call or a
// field of glibc's FILE anywhere in the programs' code fails to compile.
// Such a use leaves no symbol behind when it is a macro or a field read, so
// no look at the linked programs could find it. The C library's headers
// come first, since they declare and use these names themselves; their
// macros that use them stay usable, and the ones named here are dropped.
#ifndef DRIVERS_IO_STDIO_POISON_H
#define DRIVERS_IO_STDIO_POISON_H

#include <stdio.h>  // NOLINT(modernize-deprecated-headers): the C header declares the names

#include <cstdio>

#undef clearerr_unlocked
#undef feof_unlocked
#undef ferror_unlocked
#undef fflush_unlocked
#undef fgetc_unlocked
#undef fgets_unlocked
#undef fileno_unlocked
#undef fputc_unlocked
#undef fputs_unlocked
#undef fread_unlocked
#undef fwrite_unlocked

// The unlocked calls that are GNU's and not POSIX's (getc_unlocked,
// getchar_unlocked, putc_unlocked and putchar_unlocked are POSIX's), the
// library's internal calls behind them, and its other stream extensions.
#pragma GCC poison clearerr_unlocked feof_unlocked ferror_unlocked fflush_unlocked
#pragma GCC poison fgetc_unlocked fgets_unlocked fileno_unlocked fputc_unlocked
#pragma GCC poison fputs_unlocked fread_unlocked fwrite_unlocked
#pragma GCC poison __uflow __underflow __overflow __fsetlocking fopencookie
// The fields of glibc's FILE.
#pragma GCC poison _IO_read_ptr _IO_read_end _IO_read_base _IO_write_base _IO_write_ptr
#pragma GCC poison _IO_write_end _IO_buf_base _IO_buf_end _IO_save_base _IO_backup_base
#pragma GCC poison _IO_save_end _IO_2_1_stdin_ _IO_2_1_stdout_

#endif
