/*
 * Lets Windows split the wide command line and converts each part to UTF-8.
 */
#include "cli/Arguments.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <shellapi.h>

namespace ZARN {

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(narrowText(wide[i]));
    }
    // The array and its strings are one allocation, so this single call frees both, after the
    // copies are made.
    LocalFree(wide);
    return arguments;
}

} // namespace ZARN
