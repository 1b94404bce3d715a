#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

class Args;

// The items of a list control (a list box, or the list of a combo box) through the messages of
// that kind of control: set from "itemCount" with "items" and from "itemsList", and read back
// as one line-feed separated text.
class ListItems : public Object {
public:
    struct Messages {
        UINT reset;
        UINT add;
        UINT count;
        UINT textLength;
        UINT text;
    };

    ListItems(HWND window, const Messages& messages) : window(window), messages(messages) {}

    // "items" replaces the contents when "itemCount" is above 0; "itemsList" replaces them
    // with its pieces between line feeds (the piece after the last one included), and so wins
    // when both are given.
    void set(const Args& args) const;
    // A new buffer with the items in list order, separated by single line feeds; the caller
    // deletes it with delete[].
    char* get() const;

private:
    void add(const char* text) const;

    HWND window;
    Messages messages;
};

} // namespace ZARN
