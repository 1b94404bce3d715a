#pragma once
#include <windows.h>

#include <string>

namespace ZARN {

// The system's pickers for a folder or a file to write, modal over owner, on the GUI thread
// (which they make a COM apartment for as long as they are open). Texts are UTF-8. Each
// answers true with the path the user chose, false when the user cancelled or no picker could
// be opened. The item dialogs of the shell are used; where they cannot be made, the older
// SHBrowseForFolderW and GetSaveFileNameW.
class FileChooser {
public:
    // A folder that exists, starting in start when that is a folder.
    static bool chooseFolder(HWND owner, const char* start, std::string& chosen);
    // A file name for appending to: no prompt for a file that exists. Starts with current's
    // folder and name when current is not empty, else with defaultName; the types offered are
    // "Log files (*.log)" and "All files".
    static bool chooseLogFile(HWND owner, const char* current, const char* defaultName,
                              std::string& chosen);
};

} // namespace ZARN
