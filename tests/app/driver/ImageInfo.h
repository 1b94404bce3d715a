#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ZARN::test {

// What the header of an executable file says about how it runs: for checking that a program is
// a 32-bit GUI program that needs no DLL beyond the system's own.
struct ImageInfo {
    WORD machine = 0;                         // IMAGE_FILE_MACHINE_I386 for 32-bit x86
    WORD magic = 0;                           // IMAGE_NT_OPTIONAL_HDR32_MAGIC for a 32-bit image
    WORD subsystem = 0;                       // IMAGE_SUBSYSTEM_WINDOWS_GUI or _CUI
    std::vector<std::string> importedModules; // as the import table names them

    // Reads the file's headers and import table; false when it is no PE image or damaged.
    bool read(const std::string& path);
};

} // namespace ZARN::test
