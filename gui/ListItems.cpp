/*
 * Fills a list control and reads it back through window messages whose numbers the caller
 * supplies, so the same code can drive either kind of list. Filling clears the control and then
 * adds one UTF-16 item at a time; reading asks for the count, then each item's length and text. No
 * copy of the items is kept here: the control holds the only state.
 */
#include "gui/ListItems.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <cstring>
#include <string>

namespace ZARN {

void ListItems::add(const char* text) const {
    const std::wstring wide = widenUtf8(text != nullptr ? text : "");
    SendMessageW(window, messages.add, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void ListItems::set(const Args& args) const {
    const intptr_t count = args.get(Names::itemCount);
    const auto* items = reinterpret_cast<const char* const*>(args.get(Names::items));
    if (count > 0 && items != nullptr) {
        SendMessageW(window, messages.reset, 0, 0);
        for (intptr_t i = 0; i < count; ++i) {
            add(items[i]);
        }
    }
    intptr_t value = 0;
    if (args.find(Names::itemsList, value)) {
        SendMessageW(window, messages.reset, 0, 0);
        // A null text counts as an empty one.
        std::string pieces = value != 0 ? reinterpret_cast<const char*>(value) : "";
        size_t start = 0;
        for (size_t end = pieces.find('\n'); end != std::string::npos;
             end = pieces.find('\n', start)) {
            // Ends the piece in place, so c_str() + start reads as one item without a copy: "a\nb"
            // adds "a" with end at 1, then "b" from start 2 after the loop.
            pieces[end] = '\0';
            add(pieces.c_str() + start);
            start = end + 1;
        }
        add(pieces.c_str() + start);
    }
}

char* ListItems::get() const {
    const LRESULT answer = SendMessageW(window, messages.count, 0, 0);
    // An error answer is negative and counts as an empty list.
    const int count = answer > 0 ? static_cast<int>(answer) : 0;
    std::string all;
    std::wstring item;
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(window, messages.textLength, i, 0);
        // One unit more than the length, for the terminator the control writes.
        item.assign(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        const LRESULT copied =
            SendMessageW(window, messages.text, i, reinterpret_cast<LPARAM>(item.data()));
        all += narrowText(item.c_str(), static_cast<size_t>(copied > 0 ? copied : 0));
        if (i + 1 < count) {
            all += '\n';
        }
    }
    char* text = new char[all.size() + 1];
    std::memcpy(text, all.c_str(), all.size() + 1);
    return text;
}

} // namespace ZARN
