/*
 * Reads the version strings of a program file, or of the running program when the path is null.
 * The constructor does all the work: it takes the file name, loads the version block, then looks
 * up each key in it through queryString. The lookups use the translation table that
 * readVersionData finds inside the block, so that must succeed first. Without a usable block only
 * the file name is filled in, and queryString returns false.
 */
#include "system/FileVersion.h"

#include "core/Exception.h"
#include "core/Memory.h"
#include "core/StringConverter.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace ZARN {

namespace {

const char* const substituteFailed = "Failed to substitue a string";

// The part after the last backslash, found in UTF-16 so that a trail byte of a double-byte
// character is never taken for a backslash.
void takeFileName(const char* path, String& fileName) {
    StringConverter converter;
    WideChar* wide = converter.toWideChar(path);
    if (wide == nullptr) {
        return;
    }
    const WideChar* name = wide;
    // Each backslash moves name on, so the last one wins; a path without any is taken whole.
    for (const WideChar* p = wide; *p != 0; ++p) {
        if (*p == L'\\') {
            name = p + 1;
        }
    }
    char* narrow = converter.toMultiByte(name);
    // Only now, since name points into this buffer.
    release(wide);
    if (narrow != nullptr) {
        fileName.adopt(narrow);
    }
}

} // namespace

FileVersion::FileVersion(const char* path) {
    // Declared outside the branch because path may point into it until the version data is read.
    std::string modulePath;
    if (path == nullptr) {
        wchar_t wide[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, wide, MAX_PATH);
        wide[MAX_PATH - 1] = L'\0';
        modulePath = narrowText(wide);
        path = modulePath.c_str();
    }
    takeFileName(path, fileName);
    readVersionData(path);
    if (!versionData) {
        return;
    }
    struct Key {
        const char* name;
        String* field;
    };
    // The order in which the keys are read; "LegalCopyRight" is matched without regard to case.
    const Key keys[] = {
        {"Comments", &comments},
        {"CompanyName", &companyName},
        {"FileDescription", &fileDescription},
        {"FileVersion", &fileVersion},
        {"InternalName", &internalName},
        {"LegalCopyRight", &legalCopyright},
        {"LegalTrademarks", &legalTrademarks},
        {"OriginalFilename", &originalFilename},
        {"ProductName", &productName},
        {"ProductVersion", &productVersion},
        {"PrivateBuild", &privateBuild},
        {"SpecialBuild", &specialBuild},
    };
    // All fields are emptied before the first lookup, so a key that the file lacks reads as an
    // empty string.
    for (const Key& key : keys) {
        *key.field = ""; // throws OutOfMemoryException when the copy fails
    }
    for (const Key& key : keys) {
        queryString(key.name, *key.field);
    }
}

FileVersion::~FileVersion() = default;

void FileVersion::readVersionData(const char* path) {
    const std::wstring wide = widenUtf8(path);
    DWORD size = GetFileVersionInfoSizeW(wide.c_str(), nullptr);
    if (size == 0) {
        return;
    }
    versionData.reset(new (std::nothrow) unsigned char[size]());
    if (!versionData || !GetFileVersionInfoW(wide.c_str(), 0, size, versionData.get())) {
        versionData.reset();
        return;
    }
    void* table = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(versionData.get(), "\\VarFileInfo\\Translation", &table, &length) ||
        table == nullptr) {
        versionData.reset();
        return;
    }
    // Points into versionData and is valid only as long as that block is kept.
    translations = static_cast<const uint16_t*>(table);
    // An entry is two 16-bit numbers, language and code page, so a length of 8 means 2
    // translations.
    translationCount = static_cast<int>(length / 4);
}

bool FileVersion::queryString(const char* key, String& string) const {
    if (!versionData || key == nullptr) {
        return false;
    }
    for (int i = 0; i < translationCount; ++i) {
        char block[1024];
        // The pair 0x0409, 0x04b0 with the key "FileVersion" gives
        // "\StringFileInfo\040904b0\FileVersion".
        std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\%s",
                      static_cast<unsigned>(translations[2 * i]),
                      static_cast<unsigned>(translations[2 * i + 1]), key);
        void* text = nullptr;
        UINT length = 0;
        // A translation without this key, or with an empty value, is passed over; the first with a
        // value decides.
        if (!VerQueryValueA(versionData.get(), block, &text, &length) || length == 0) {
            continue;
        }
        if (text != nullptr) {
            // length counts characters; the text need not end within them.
            const char* value = static_cast<const char*>(text);
            std::size_t n = strnlen(value, length);
            char* copy = static_cast<char*>(allocate(n + 1));
            if (copy == nullptr) {
                throw OutOfMemoryException(substituteFailed, 0);
            }
            std::memcpy(copy, value, n);
            copy[n] = '\0';
            string.adopt(copy);
        }
        return true;
    }
    return false;
}

} // namespace ZARN
