#pragma once

// Lets the compiler check printf-style arguments against their format text. gnu_printf, since
// the Windows build formats with the C99 printf of mingw-w64, not with msvcrt's; clang (the
// fuzz build, Linux only) knows no gnu_printf, and its printf is the same checks there.
#if defined(__clang__)
#define ZARN_PRINTF(formatIndex, firstArgument)                                                    \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define ZARN_PRINTF(formatIndex, firstArgument)                                                    \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#endif
