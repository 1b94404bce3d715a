#pragma once

// Lets the compiler check printf-style arguments against their format text. gnu_printf, since
// the Windows build formats with the C99 printf of mingw-w64, not with msvcrt's.
#define ZARN_PRINTF(formatIndex, firstArgument)                                                    \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
