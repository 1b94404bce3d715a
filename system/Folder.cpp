/*
 * Cuts a fixed-size local copy of the path apart in place: the last separator, then the last dot,
 * becomes a terminator, and each part is copied out in between.
 */
#include "system/Folder.h"

#include "core/StringConverter.h"

namespace ZARN {

namespace {

// Copies at most capacity - 1 characters of text and terminates the copy.
void copyCut(WideChar* to, const WideChar* text, std::size_t capacity) {
    std::size_t i = 0;
    for (; i + 1 < capacity && text[i] != 0; ++i) {
        to[i] = text[i];
    }
    to[i] = 0;
}

WideChar* findLast(WideChar* text, WideChar c) {
    WideChar* found = nullptr;
    for (; *text != 0; ++text) {
        if (*text == c) {
            found = text;
        }
    }
    return found;
}

} // namespace

Folder::Folder(const WideChar* path) {
    WideChar copy[maxPath] = {};
    if (path != nullptr) {
        copyCut(copy, path, maxPath);
    }
    WideChar* name = copy;
    if (WideChar* separator = findLast(copy, pathSeparator)) {
        *separator = 0;
        copyCut(directory, copy, maxPath);
        name = separator + 1;
    }
    // Must come before the dot is cut. "a.tar.gz" gives the base name "a.tar", and ".profile" an
    // empty one.
    copyCut(fileName, name, maxPath);
    if (WideChar* stop = findLast(name, WideChar('.'))) {
        *stop = 0;
    }
    copyCut(baseName, name, maxPath);
}

void Folder::getBaseName(String& string) const {
    string.adopt(StringConverter().toMultiByte(baseName));
}

} // namespace ZARN
