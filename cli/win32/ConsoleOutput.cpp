/*
 * Sends log bytes through the C runtime's descriptors and terminal text through the console's wide
 * API. Both writers loop, because one call may take only part of the data.
 */
#include "cli/ConsoleOutput.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace ZARN {

void useBinaryConsoleOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool writeWhole(std::FILE* stream, const char* text, std::size_t length) {
    int descriptor = _fileno(stream);
    while (length > 0) {
        // _write answers an int, so a piece stays at 1 GiB, which an int can hold.
        unsigned chunk = length > 0x40000000 ? 0x40000000u : static_cast<unsigned>(length);
        int written = _write(descriptor, text, chunk);
        if (written <= 0) {
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

namespace {

HANDLE consoleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a file or a pipe answers false.
    return GetConsoleMode(consoleOf(stream), &mode) != 0;
}

void writeToTerminal(std::FILE* stream, const std::string& text) {
    const std::wstring wide = widenUtf8(text.c_str(), text.size());
    HANDLE console = consoleOf(stream);
    std::size_t done = 0;
    while (done < wide.size()) {
        // Counted in UTF-16 units, not bytes: 20000 units go out as 8192, 8192 and 3616 when each
        // call takes its whole chunk.
        const DWORD chunk =
            static_cast<DWORD>(wide.size() - done > 8192 ? 8192 : wide.size() - done);
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            return;
        }
        done += written;
    }
}

} // namespace ZARN
