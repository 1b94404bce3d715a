#pragma once
#include "system/CurrentUserRegistry.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

// A window rectangle as left, top, right and bottom edges.
struct WindowRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The application's settings below the current user's key
// Software\Tolvirra\Application\<name>, one subkey per section. Nothing is cached: a value
// written through one profile is read at once through any other of the same name.
class Profile : public CurrentUserRegistry {
public:
    static constexpr std::size_t keyPathSize = 1024;
    // CW_USEDEFAULT: what loadGeometry answers for the parts it could not read.
    static constexpr int32_t useDefault = INT32_MIN;

    // A null name stands for the running program's base name, so a renamed program keeps its
    // settings apart. Throws OutOfMemoryException when the name cannot be copied.
    explicit Profile(const char* name = nullptr);

    int32_t getIntValue(const char* section, const char* name, int32_t defaultValue) const;
    // True and the stored integer in value, or false with value left alone.
    bool findIntValue(const char* section, const char* name, int32_t& value) const;
    // True and the stored text, or false and defaultText, in buffer (cut to size - 1).
    bool getStringValue(const char* section, const char* name, const char* defaultText,
                        char* buffer, std::size_t size) const;
    bool setIntValue(const char* section, const char* name, int32_t value) const;
    bool setStringValue(const char* section, const char* name, const char* text) const;

    // The main window's restored rectangle as x, y, width and height. All four start as
    // useDefault; true when the value was read, even when only some of its numbers parse.
    bool loadGeometry(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    void storeGeometry(const WindowRect& rect) const;

    const char* getKeyPath() const { return keyPath; }

private:
    static constexpr std::size_t geometrySize = 128;

    // False when the section's path does not fit: then no key is touched.
    bool getSectionPath(const char* section, char (&path)[keyPathSize]) const;

    char keyPath[keyPathSize] = {};
};

} // namespace ZARN
