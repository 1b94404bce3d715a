/*
 * Shows the system's dialogs for picking a folder or a log file and hands the chosen path back as
 * UTF-8. Both entry points initialize COM, widen their texts and try to create the shell's dialog
 * object; when that fails they pass the same texts to the older common dialogs. Otherwise they add
 * their options to the dialog's defaults, set the starting folder and finish in showAndTake. The
 * output string is written only once a path was obtained, so a cancel leaves it as it was.
 */
#include "gui/FileChooser.h"

#include "system/win32/WideName.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ZARN {

namespace {

// COM for the GUI thread while a picker is open; the thread may have it already.
class Apartment {
public:
    Apartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        // S_FALSE, the answer for a thread already initialized in this mode, counts as success and
        // needs its own CoUninitialize. RPC_E_CHANGED_MODE is a failure and must not be balanced
        // by one.
        if (SUCCEEDED(result)) {
            CoUninitialize();
        }
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    HRESULT result;
};

template <typename T> class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    T* operator->() const { return pointer; }
    // Lets a COM call store an owned reference here. The old pointer is not released first, so
    // this is for an empty ComPointer.
    T** out() { return &pointer; }
    T* get() const { return pointer; }

private:
    T* pointer = nullptr;
};

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder part of a path (before its last separator); empty when it has none.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

void startIn(IFileDialog* dialog, const std::wstring& folder) {
    if (folder.empty() || !isFolder(folder)) {
        return;
    }
    ComPointer<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(item.out())))) {
        dialog->SetFolder(item.get());
    }
}

// Shows the dialog; the path of its result when the user chose one.
bool showAndTake(IFileDialog* dialog, HWND owner, std::string& chosen) {
    // A cancel also arrives as a failing HRESULT, so it is answered like an error.
    if (FAILED(dialog->Show(owner))) {
        return false;
    }
    ComPointer<IShellItem> item;
    if (FAILED(dialog->GetResult(item.out()))) {
        return false;
    }
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
        return false;
    }
    chosen = narrowText(path);
    CoTaskMemFree(path);
    return true;
}

int CALLBACK startBrowse(HWND window, UINT message, LPARAM, LPARAM data) {
    // The selection can be set only once the dialog's window exists, which this message reports.
    // TRUE says that data is a path text and not an item list.
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

bool browseForFolder(HWND owner, const std::wstring& start, std::string& chosen) {
    wchar_t name[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &startBrowse;
    // The dialog gets a bare pointer into start, which stays valid because the call is modal.
    info.lParam = isFolder(start) ? reinterpret_cast<LPARAM>(start.c_str()) : 0;
    LPITEMIDLIST list = SHBrowseForFolderW(&info);
    if (list == nullptr) {
        return false;
    }
    wchar_t path[MAX_PATH] = L"";
    const bool found = SHGetPathFromIDListW(list, path) != FALSE;
    // The shell allocated the list for the caller, so it is freed whether or not it gave a path.
    CoTaskMemFree(list);
    if (found) {
        chosen = narrowText(path);
    }
    return found;
}

// Pairs of display text and pattern, each ended by a NUL. The literal's own final NUL follows the
// last written one and makes the double NUL that ends the list.
const wchar_t logFilter[] = L"Log files (*.log)\0*.log\0All files\0*.*\0";

bool saveFileName(HWND owner, const std::wstring& current, const std::wstring& defaultName,
                  std::string& chosen) {
    wchar_t path[32768] = L"";
    const std::wstring& initial = current.empty() ? defaultName : current;
    // The strict comparison leaves room for the NUL, which copy does not write but the zeroed
    // array supplies. A longer name is not copied and the box starts empty.
    if (initial.size() < sizeof path / sizeof path[0]) {
        initial.copy(path, initial.size());
    }
    const std::wstring folder = folderOf(current);
    OPENFILENAMEW info{};
    info.lStructSize = sizeof info;
    info.hwndOwner = owner;
    info.lpstrFilter = logFilter;
    info.lpstrFile = path;
    info.nMaxFile = sizeof path / sizeof path[0];
    info.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    info.lpstrDefExt = L"log";
    // OFN_OVERWRITEPROMPT is left out so that an existing file is accepted without a question, and
    // OFN_NOCHANGEDIR keeps the process's current directory as it was.
    info.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&info)) {
        return false;
    }
    chosen = narrowText(path);
    return true;
}

} // namespace

bool FileChooser::chooseFolder(HWND owner, const char* start, std::string& chosen) {
    // Declared before the dialog pointer and so destroyed after it: the interface has to be
    // released before CoUninitialize runs.
    Apartment apartment;
    const std::wstring startFolder = widenUtf8(start != nullptr ? start : "");
    ComPointer<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return browseForFolder(owner, startFolder, chosen);
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // FOS_FORCEFILESYSTEM limits the choice to items that have the file system path showAndTake
    // asks for.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    startIn(dialog.get(), startFolder);
    return showAndTake(dialog.get(), owner, chosen);
}

bool FileChooser::chooseLogFile(HWND owner, const char* current, const char* defaultName,
                                std::string& chosen) {
    Apartment apartment;
    const std::wstring currentPath = widenUtf8(current != nullptr ? current : "");
    const std::wstring nameByDefault = widenUtf8(defaultName != nullptr ? defaultName : "");
    ComPointer<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.out())))) {
        return saveFileName(owner, currentPath, nameByDefault, chosen);
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // A save dialog has FOS_OVERWRITEPROMPT among its default options, so leaving it out is not
    // enough; it has to be masked off.
    dialog->SetOptions((options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR) &
                       ~FOS_OVERWRITEPROMPT);
    const COMDLG_FILTERSPEC types[] = {{L"Log files (*.log)", L"*.log"}, {L"All files", L"*.*"}};
    dialog->SetFileTypes(2, types);
    dialog->SetDefaultExtension(L"log");
    const std::wstring folder = folderOf(currentPath);
    startIn(dialog.get(), folder);
    // The name starts after the folder and its separator: in "C:\logs\a.log" the folder takes 7
    // characters and the name begins at index 8. Without a folder the whole text is the name.
    const std::wstring name = currentPath.empty()
                                  ? nameByDefault
                                  : currentPath.substr(folder.empty() ? 0 : folder.size() + 1);
    dialog->SetFileName(name.c_str());
    return showAndTake(dialog.get(), owner, chosen);
}

} // namespace ZARN
