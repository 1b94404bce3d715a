/*
 * Reads and writes text and integers below rootKey, taking and giving UTF-8 while the registry
 * calls work on UTF-16. Each operation opens its own key through OpenKey, which closes it on every
 * return path, so no key stays open between calls. Reads fail when the key is missing, while
 * writes create it. Failure is reported only as false, and a read then leaves the caller's output
 * untouched.
 */
#include "system/Registry.h"
#include "system/win32/WideName.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace ZARN {

namespace {

// Closes a key that this file opened when it leaves scope.
class OpenKey {
public:
    OpenKey() = default;
    // A copy would hold the same handle and close it a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        if (key != nullptr) {
            RegCloseKey(key);
        }
    }
    // Serves as the out parameter of an opening call. Use it once per object, since a second
    // handle would overwrite the first without closing it.
    HKEY* receive() { return &key; }
    operator HKEY() const { return key; }

private:
    HKEY key = nullptr;
};

bool isText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The text value name of key in UTF-8, up to its first NUL or the end of its data (which need
// not hold one); false when there is none of a text type. A value that grows between the
// question of its size and its read is asked again.
bool queryText(HKEY key, const char* name, std::string& text) {
    const std::wstring wideName = widenUtf8(name);
    std::vector<wchar_t> data;
    // The first pass has no buffer and only learns the size, which leaves up to three reads for a
    // value that keeps growing; after that it counts as unreadable.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = REG_NONE;
        DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        LONG result =
            RegQueryValueExW(key, wideName.c_str(), nullptr, &type,
                             data.empty() ? nullptr : reinterpret_cast<BYTE*>(data.data()), &bytes);
        if ((result != ERROR_SUCCESS && result != ERROR_MORE_DATA) || !isText(type)) {
            return false;
        }
        if (result == ERROR_MORE_DATA || (data.empty() && bytes > 0)) {
            // The extra unit makes room for an odd trailing byte. The text "abc" stored with its
            // NUL is 8 bytes, so 5 units are set aside; the next pass reports 8 bytes, which is 4
            // units, and wcsnlen stops at 3.
            data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
            continue;
        }
        const std::size_t units = bytes / sizeof(wchar_t);
        // A value with no data gets here on the first pass, while data is still empty, so the
        // buffer is not looked at.
        text = units == 0 ? std::string() : narrowText(data.data(), wcsnlen(data.data(), units));
        return true;
    }
    return false;
}

} // namespace

bool Registry::createKey(const char* path) const {
    if (path == nullptr) {
        return false;
    }
    OpenKey root;
    if (RegOpenKeyExW(rootKey, L"", 0, KEY_READ, root.receive()) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring widePath = widenUtf8(path);
    OpenKey existing;
    // A key that can already be opened for reading counts as success, and nothing is created.
    if (RegOpenKeyExW(root, widePath.c_str(), 0, KEY_READ, existing.receive()) == ERROR_SUCCESS) {
        return true;
    }
    OpenKey created;
    return RegCreateKeyW(root, widePath.c_str(), created.receive()) == ERROR_SUCCESS;
}

bool Registry::readString(const char* path, const char* name, char* buffer,
                          std::size_t size) const {
    if (path == nullptr || name == nullptr || buffer == nullptr || size == 0 || size >= MAXDWORD) {
        return false;
    }
    OpenKey key;
    if (RegOpenKeyExW(rootKey, widenUtf8(path).c_str(), 0, KEY_READ, key.receive()) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::string text;
    // Text of 5 bytes needs a size of at least 6; longer text is refused rather than cut.
    if (!queryText(key, name, text) || text.size() >= size) {
        return false; // no room for the text and its NUL
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool Registry::readInteger(const char* path, const char* name, int32_t* out) const {
    if (path == nullptr || name == nullptr || out == nullptr) {
        return false;
    }
    OpenKey key;
    if (RegOpenKeyExW(rootKey, widenUtf8(path).c_str(), 0, KEY_READ, key.receive()) !=
        ERROR_SUCCESS) {
        return false;
    }
    // Data shorter than four bytes fills the low bytes.
    int32_t value = 0;
    DWORD type = REG_DWORD;
    DWORD length = sizeof value;
    // The call replaces type with the stored one, so it is tested afterwards. Data longer than
    // four bytes makes the call itself fail.
    if (RegQueryValueExW(key, widenUtf8(name).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &length) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return false;
    }
    *out = value;
    return true;
}

bool Registry::writeString(const char* path, const char* name, const char* text) const {
    if (path == nullptr || name == nullptr || text == nullptr) {
        return false;
    }
    const std::wstring wide = widenUtf8(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t); // with its NUL
    if (bytes >= MAXDWORD) {
        return false;
    }
    OpenKey key;
    // Opens the key if it exists, otherwise creates it together with any missing parents.
    if (RegCreateKeyExW(rootKey, widenUtf8(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, key.receive(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return RegSetValueExW(key, widenUtf8(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}

bool Registry::writeInteger(const char* path, const char* name, int32_t value) const {
    if (path == nullptr || name == nullptr) {
        return false;
    }
    OpenKey key;
    if (RegCreateKeyExW(rootKey, widenUtf8(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, key.receive(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_DWORD is the only type readInteger accepts; a negative value keeps its bits and reads
    // back unchanged.
    return RegSetValueExW(key, widenUtf8(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

} // namespace ZARN
