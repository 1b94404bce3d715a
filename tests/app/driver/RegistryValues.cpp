/*
 * Reads, writes and removes values and keys under HKEY_CURRENT_USER. Each function opens its key
 * with just the rights it needs and closes it before returning, so no handle or other state is
 * kept between calls. The ANSI readers and writers share readValue and writeValue, while the wide
 * string functions call the W functions themselves, so that the text does not pass through the
 * ANSI code page. denyWrites changes a key's access list so that later writes by the same user
 * fail.
 */
#include "RegistryValues.h"

#include <aclapi.h>

#include <cstring>
#include <vector>

namespace ZARN::test::RegistryValues {

namespace {

// Reads one value of the type; a value of another type is not read.
bool readValue(const char* keyPath, const char* name, DWORD wanted, std::vector<BYTE>& data) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = REG_NONE;
    DWORD length = 0;
    // The first query gives only type and length, the second the data. A value that grows between
    // them no longer fits and gives false.
    bool read = RegQueryValueExA(key, name, nullptr, &type, nullptr, &length) == ERROR_SUCCESS &&
                type == wanted;
    if (read) {
        // The spare byte keeps the buffer from being empty: for a value of length 0, data() could
        // be null, and the query would then ask for the length only.
        data.assign(length + 1, 0);
        read = RegQueryValueExA(key, name, nullptr, &type, data.data(), &length) == ERROR_SUCCESS &&
               type == wanted;
        data.resize(length);
    }
    RegCloseKey(key);
    return read;
}

bool writeValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD length) {
    HKEY key;
    // Opens the key or creates it, with missing parent keys, so callers need not prepare the path.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool written =
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), length) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

} // namespace

bool readString(const char* keyPath, const char* name, std::string& value) {
    std::vector<BYTE> data;
    if (!readValue(keyPath, name, REG_SZ, data)) {
        return false;
    }
    // A stored text need not end in its terminator.
    std::string text(data.begin(), data.end());
    // Cuts at the first NUL; when there is none, find gives npos and substr keeps the whole text.
    value = text.substr(0, text.find('\0'));
    return true;
}

bool readWideString(const char* keyPath, const char* name, std::wstring& value) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII value names
    DWORD type = REG_NONE;
    DWORD length = 0;
    bool read = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &length) ==
                    ERROR_SUCCESS &&
                type == REG_SZ;
    // length is in bytes: 6 bytes give 3 letters and one spare, which stays NUL as the query is
    // told only the 6.
    std::wstring text(length / sizeof(wchar_t) + 1, L'\0');
    if (read) {
        read = RegQueryValueExW(key, wideName.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(text.data()), &length) == ERROR_SUCCESS &&
               type == REG_SZ;
    }
    RegCloseKey(key);
    if (read) {
        // A stored text need not end in its terminator.
        value = text.substr(0, text.find(L'\0'));
    }
    return read;
}

bool writeWideString(const char* keyPath, const char* name, const std::wstring& value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII value names
    // The size is in bytes and includes the terminator: "ab" takes 6.
    const auto size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool written =
        RegSetValueExW(key, wideName.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool readDword(const char* keyPath, const char* name, DWORD& value) {
    std::vector<BYTE> data;
    // The size is checked as well as the type, because the registry stores whatever length the
    // writer gave for a REG_DWORD.
    if (!readValue(keyPath, name, REG_DWORD, data) || data.size() != sizeof value) {
        return false;
    }
    value = *reinterpret_cast<const DWORD*>(data.data());
    return true;
}

bool writeString(const char* keyPath, const char* name, const std::string& value) {
    // One more than size(), so that the terminator is stored too.
    return writeValue(keyPath, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool writeDword(const char* keyPath, const char* name, DWORD value) {
    return writeValue(keyPath, name, REG_DWORD, &value, sizeof value);
}

// A key that is already gone counts as deleted, so this can be called whether or not the key was
// ever made.
bool deleteTree(const char* keyPath) {
    const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, keyPath);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// A key that exists but may not be read counts as missing.
bool keyExists(const char* keyPath) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Creates the key when it is missing. Access is checked when a key is opened, so handles opened
// earlier keep their rights.
bool denyWrites(const char* keyPath) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, WRITE_DAC,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    EXPLICIT_ACCESS_A entry = {};
    // Setting values and creating subkeys are left out, so writeValue can no longer open the key.
    // Reading, deleting the key and changing its access list stay allowed.
    entry.grfAccessPermissions = KEY_READ | DELETE | WRITE_DAC;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry.Trustee.ptstrName = const_cast<char*>("CURRENT_USER");
    PACL acl = nullptr;
    // With no old list to merge, the new one holds this single entry, so nobody else is granted
    // access through it.
    bool denied = SetEntriesInAclA(1, &entry, nullptr, &acl) == ERROR_SUCCESS;
    // Protected: nothing that the parent key grants is inherited.
    denied =
        denied && SetSecurityInfo(key, SE_REGISTRY_KEY,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
    // SetEntriesInAclA allocates the list and leaves freeing it to the caller; after a failure acl
    // is null, which LocalFree accepts.
    LocalFree(acl);
    RegCloseKey(key);
    return denied;
}

} // namespace ZARN::test::RegistryValues
