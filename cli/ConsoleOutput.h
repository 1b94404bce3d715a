#pragma once

namespace ZARN {

// Makes standard output and standard error pass every byte as written: the log's texts carry
// their own "\r\n", which a C runtime in text mode would turn into "\r\r\n". Call it before
// anything is written.
void useBinaryConsoleOutput();

} // namespace ZARN
