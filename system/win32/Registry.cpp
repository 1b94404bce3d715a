#include "system/Registry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace ZARN {

namespace {

// Closes a key that this file opened when it leaves scope.
class OpenKey {
public:
    OpenKey() = default;
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        if (key != nullptr) {
            RegCloseKey(key);
        }
    }
    HKEY* receive() { return &key; }
    operator HKEY() const { return key; }

private:
    HKEY key = nullptr;
};

bool isText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

} // namespace

bool Registry::createKey(const char* path) const {
    if (path == nullptr) {
        return false;
    }
    OpenKey root;
    if (RegOpenKeyExA(rootKey, "", 0, KEY_READ, root.receive()) != ERROR_SUCCESS) {
        return false;
    }
    OpenKey existing;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, existing.receive()) == ERROR_SUCCESS) {
        return true;
    }
    OpenKey created;
    return RegCreateKeyA(root, path, created.receive()) == ERROR_SUCCESS;
}

bool Registry::readString(const char* path, const char* name, char* buffer,
                          std::size_t size) const {
    if (path == nullptr || name == nullptr || buffer == nullptr || size == 0 || size >= MAXDWORD) {
        return false;
    }
    OpenKey key;
    if (RegOpenKeyExA(rootKey, path, 0, KEY_READ, key.receive()) != ERROR_SUCCESS) {
        return false;
    }
    // One byte more than the caller's capacity, so that stored data without a terminating NUL
    // still ends in one.
    std::unique_ptr<char[]> data(new (std::nothrow) char[size + 1]());
    if (!data) {
        return false;
    }
    DWORD type = REG_NONE;
    DWORD length = static_cast<DWORD>(size);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.get()), &length) !=
            ERROR_SUCCESS ||
        !isText(type)) {
        return false;
    }
    data[length] = '\0';
    std::snprintf(buffer, size, "%s", data.get());
    return true;
}

bool Registry::readInteger(const char* path, const char* name, int32_t* out) const {
    if (path == nullptr || name == nullptr || out == nullptr) {
        return false;
    }
    OpenKey key;
    if (RegOpenKeyExA(rootKey, path, 0, KEY_READ, key.receive()) != ERROR_SUCCESS) {
        return false;
    }
    // Data shorter than four bytes fills the low bytes.
    int32_t value = 0;
    DWORD type = REG_DWORD;
    DWORD length = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &length) !=
            ERROR_SUCCESS ||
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
    std::size_t length = std::strlen(text) + 1;
    if (length >= MAXDWORD) {
        return false;
    }
    OpenKey key;
    if (RegCreateKeyExA(rootKey, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.receive(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(length)) == ERROR_SUCCESS;
}

bool Registry::writeInteger(const char* path, const char* name, int32_t value) const {
    if (path == nullptr || name == nullptr) {
        return false;
    }
    OpenKey key;
    if (RegCreateKeyExA(rootKey, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.receive(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

} // namespace ZARN
