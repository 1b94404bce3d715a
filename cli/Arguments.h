#pragma once
#include <string>
#include <vector>

namespace ZARN {

// The program's arguments in UTF-8, its own name first. On Linux they are argv's bytes; on
// Windows they are read from the wide command line, where argv holds them in the ANSI code page
// and loses every letter outside it. Answers argv when the command line cannot be read.
std::vector<std::string> programArguments(int argc, char** argv);

} // namespace ZARN
