#include "gui/ListItems.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <cstring>
#include <string>

namespace ZARN {

void ListItems::add(const char* text) const {
    SendMessageA(window, messages.add, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void ListItems::set(const Args& args) const {
    const intptr_t count = args.get(Names::itemCount);
    const auto* items = reinterpret_cast<const char* const*>(args.get(Names::items));
    if (count > 0 && items != nullptr) {
        SendMessageA(window, messages.reset, 0, 0);
        for (intptr_t i = 0; i < count; ++i) {
            add(items[i]);
        }
    }
    intptr_t value = 0;
    if (args.find(Names::itemsList, value)) {
        SendMessageA(window, messages.reset, 0, 0);
        // A null text counts as an empty one.
        std::string pieces = value != 0 ? reinterpret_cast<const char*>(value) : "";
        size_t start = 0;
        for (size_t end = pieces.find('\n'); end != std::string::npos;
             end = pieces.find('\n', start)) {
            pieces[end] = '\0';
            add(pieces.c_str() + start);
            start = end + 1;
        }
        add(pieces.c_str() + start);
    }
}

char* ListItems::get() const {
    const LRESULT answer = SendMessageA(window, messages.count, 0, 0);
    const int count = answer > 0 ? static_cast<int>(answer) : 0;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(window, messages.textLength, i, 0);
        total += static_cast<size_t>(length > 0 ? length : 0) + 1;
    }
    char* text = new char[total > 0 ? total : 1];
    text[0] = '\0';
    size_t position = 0;
    for (int i = 0; i < count; ++i) {
        const LRESULT length =
            SendMessageA(window, messages.text, i, reinterpret_cast<LPARAM>(text + position));
        position += static_cast<size_t>(length > 0 ? length : 0);
        text[position] = i + 1 < count ? '\n' : '\0';
        ++position;
    }
    return text;
}

} // namespace ZARN
