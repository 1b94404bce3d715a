#pragma once
// Opening an entry of a folder from the folder's own handle, as openat does: what the files of
// the Windows build share for placing what they open.
#include <windows.h>
#include <winternl.h>

#include <string>

namespace ZARN {

// Every share mode, so that a look at an entry never gets in anyone's way.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry name of the open folder (NtCreateFile with the folder as RootDirectory, FILE_OPEN,
// sharing everything), with access, the object attributes and the create options given; null
// when it cannot be opened.
inline HANDLE openInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                           ULONG objectAttributes, ULONG options) {
    if (name.size() > 32767) {
        return nullptr; // no UNICODE_STRING holds it
    }
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, objectAttributes, folder, nullptr);
    IO_STATUS_BLOCK status;
    HANDLE entry = nullptr;
    NTSTATUS result = NtCreateFile(&entry, access, &attributes, &status, nullptr, 0, shareAll,
                                   FILE_OPEN, options, nullptr, 0);
    return result >= 0 ? entry : nullptr;
}

} // namespace ZARN
