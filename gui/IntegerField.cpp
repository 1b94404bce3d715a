/*
 * Turns an edit control into a number field: filterKey lets digits and backspace through to the
 * control's own procedure and turns Enter into a call of the stored callback. The value itself
 * lives in the window's text, which setInteger writes and getInteger parses.
 */
#include "gui/IntegerField.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"
#include "system/win32/WideName.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZARN {

IntegerField::~IntegerField() = default;

void IntegerField::addCallback(const char* name, CallbackMember member, int data) {
    activateEntry = std::make_unique<CallbackEntry>(name, 0, std::move(member), data);
}

int IntegerField::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::style, WS_BORDER | ES_AUTOHSCROLL);
    const int result = Text::create(parentView, name, args);
    // Drops a callback stored before or during Text::create, so the field's callback has to be
    // added after create returns.
    activateEntry.reset();
    if (result != 0) {
        filterKeysWith(this, name, 30);
    }
    return result;
}

void IntegerField::setInteger(int value) {
    char text[80];
    std::snprintf(text, sizeof text, "%d", value);
    setWindowText(hwnd, text);
}

int IntegerField::getInteger() {
    wchar_t wide[80] = L"";
    GetWindowTextW(hwnd, wide, 80);
    const std::string text = narrowText(wide);
    // 64 bits hold every int and saturate far beyond; the clamp keeps 30 typed digits from
    // wrapping into a number the user never entered.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // For example, 3000000000 fits in the 64 bits and comes back as 2147483647.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

LRESULT IntegerField::filterKey(Event& event) {
    const unsigned character = LOWORD(event.getWParam());
    if (character == '\r') {
        if (activateEntry != nullptr) {
            activateWithText(*activateEntry, event, 255);
        }
        // Enter stops here even without a callback; a single-line edit would beep at it.
        return 0;
    }
    if ((character >= '0' && character <= '9') || character == '\b') {
        return defaultProc(event);
    }
    return 0;
}

} // namespace ZARN
