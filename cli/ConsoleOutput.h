#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace ZARN {

// Makes standard output and standard error pass every byte as written: the log's texts carry
// their own "\r\n", which a C runtime in text mode would turn into "\r\r\n". Call it before
// anything is written.
void useBinaryConsoleOutput();

// Writes length bytes to the descriptor under stream with one system call (more only when the
// system takes part of them), past the stream's buffer, which the caller has flushed before.
// Answers false when the descriptor fails. One thread at a time per stream.
bool writeWhole(std::FILE* stream, const char* text, std::size_t length);

// Whether stream goes to a terminal (a console on Windows), not to a file or a pipe.
bool isTerminal(std::FILE* stream);

// Shows a UTF-8 text on the terminal that stream goes to, past the stream's buffer, which the
// caller has flushed before; on Windows through the console's wide API, whatever its code page.
void writeToTerminal(std::FILE* stream, const std::string& text);

} // namespace ZARN
