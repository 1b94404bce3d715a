#pragma once
#include <windows.h>

#include <string>

namespace ZARN::test {

// Values below HKEY_CURRENT_USER of the test's Wine prefix, which is also the registry of every
// program the test starts. Writes create the key; every call opens and closes it, so nothing
// is cached between the test and the program.
namespace RegistryValues {

bool readString(const char* keyPath, const char* name, std::string& value);
bool readDword(const char* keyPath, const char* name, DWORD& value);
// A REG_SZ value's letters, read with RegQueryValueExW; false for a value of another type.
bool readWideString(const char* keyPath, const char* name, std::wstring& value);
// Stores the letters as REG_SZ with RegSetValueExW.
bool writeWideString(const char* keyPath, const char* name, const std::wstring& value);
bool writeString(const char* keyPath, const char* name, const std::string& value);
bool writeDword(const char* keyPath, const char* name, DWORD value);
// Deletes the key with everything below it; true also when there was nothing to delete.
bool deleteTree(const char* keyPath);
bool keyExists(const char* keyPath);
// Creates the key if needed and lets the current user only read it and delete it (with what
// is below it): a program's writes to the key fail with ERROR_ACCESS_DENIED from then on.
bool denyWrites(const char* keyPath);

} // namespace RegistryValues

} // namespace ZARN::test
