/*
 * Keeps an application's settings as registry values, each section being a subkey of the key path
 * that the constructor builds. Getters and setters let getSectionPath join that path and the
 * section, then pass the result to the inherited typed reads and writes; a path that does not fit
 * ends the call there. The window geometry is stored as one text of four numbers, which
 * storeGeometry formats and loadGeometry parses.
 */
#include "system/Profile.h"

#include "core/String.h"
#include "system/Folder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZARN {

namespace {

const char* const geometrySection = "Windows";
const char* const geometryValue = "Geometry";

void copyCut(char* buffer, std::size_t size, const char* text) {
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

// One "%d" of scanf, without its undefined behaviour on numbers out of range: skips blanks,
// takes an optional sign and digits, and fails (leaving value alone) when there are none or
// when the number does not fit.
bool scanInteger(const char*& text, int32_t& value) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    // A digit must follow the sign at once, so "-" and "- 5" fail here. strtoll would answer 0 for
    // them, which looks like a real number.
    if (!((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9'))) {
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left from
    // earlier would reject a good number.
    errno = 0;
    long long number = std::strtoll(p, &end, 10);
    if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(number);
    text = end;
    return true;
}

} // namespace

Profile::Profile(const char* name) {
    String applicationName;
    if (name != nullptr) {
        applicationName = name; // throws OutOfMemoryException when the copy fails
    } else {
        WideChar modulePath[Folder::maxPath] = {};
        Folder::getModuleFileName(modulePath, Folder::maxPath);
        Folder(modulePath).getBaseName(applicationName);
    }
    const char* text = applicationName.getContents();
    std::snprintf(keyPath, sizeof keyPath, "Software\\Tolvirra\\Application\\%s",
                  text != nullptr ? text : "");
    createKey(keyPath);
}

bool Profile::getSectionPath(const char* section, char (&path)[keyPathSize]) const {
    if (section == nullptr) {
        return false;
    }
    int length = std::snprintf(path, sizeof path, "%s\\%s", keyPath, section);
    // snprintf answers the length the whole path needs: 1023 characters fit, 1024 would have been
    // cut. A cut path could name a different key.
    return length >= 0 && static_cast<std::size_t>(length) < sizeof path;
}

int32_t Profile::getIntValue(const char* section, const char* name, int32_t defaultValue) const {
    int32_t value = defaultValue;
    // The result can be ignored because value keeps the default when nothing is found.
    findIntValue(section, name, value);
    return value;
}

bool Profile::findIntValue(const char* section, const char* name, int32_t& value) const {
    char path[keyPathSize];
    int32_t stored = 0;
    if (getSectionPath(section, path) && readInteger(path, name, &stored)) {
        value = stored;
        return true;
    }
    return false;
}

bool Profile::getStringValue(const char* section, const char* name, const char* defaultText,
                             char* buffer, std::size_t size) const {
    char path[keyPathSize];
    // readString also fails on a stored text too long for buffer, so the caller then gets the
    // default text and false, not a cut value.
    if (getSectionPath(section, path) && readString(path, name, buffer, size)) {
        return true;
    }
    if (buffer != nullptr && size > 0) {
        copyCut(buffer, size, defaultText);
    }
    return false;
}

bool Profile::setIntValue(const char* section, const char* name, int32_t value) const {
    char path[keyPathSize];
    return getSectionPath(section, path) && writeInteger(path, name, value);
}

bool Profile::setStringValue(const char* section, const char* name, const char* text) const {
    char path[keyPathSize];
    return getSectionPath(section, path) && writeString(path, name, text);
}

bool Profile::loadGeometry(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    // Set before anything can fail, so that a missing value leaves all four at useDefault.
    x = y = width = height = useDefault;
    char text[geometrySize];
    char path[keyPathSize];
    if (!getSectionPath(geometrySection, path) ||
        !readString(path, geometryValue, text, sizeof text)) {
        return false;
    }
    // "%d %d %d %d": parsing stops at the first number that is not there.
    const char* p = text;
    int32_t* fields[] = {&x, &y, &width, &height};
    // "10 20 x" sets x and y, leaves width and height at useDefault, and still answers true.
    for (int32_t* field : fields) {
        if (!scanInteger(p, *field)) {
            break;
        }
    }
    return true;
}

void Profile::storeGeometry(const WindowRect& rect) const {
    // Sizes wrap like the 32-bit arithmetic they stand for, instead of overflowing.
    auto span = [](int32_t from, int32_t to) {
        // Edges -10 and 790 give 800. INT32_MIN to INT32_MAX gives -1, since unsigned subtraction
        // wraps.
        return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    };
    char text[geometrySize];
    std::snprintf(text, sizeof text, "%d %d %d %d", static_cast<int>(rect.left),
                  static_cast<int>(rect.top), static_cast<int>(span(rect.left, rect.right)),
                  static_cast<int>(span(rect.top, rect.bottom)));
    setStringValue(geometrySection, geometryValue, text);
}

} // namespace ZARN
