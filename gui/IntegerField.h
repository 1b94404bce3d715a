#pragma once
#include "gui/CallbackList.h"
#include "gui/Text.h"

#include <memory>

namespace ZARN {

// A single-line edit for a number of up to 30 digits: only digits and backspace can be typed
// (no sign), and Enter calls the field's callback with the text.
class IntegerField : public Text {
public:
    IntegerField() = default;
    ~IntegerField() override;

    using View::addCallback;
    // Whatever the name, the callback becomes the field's one Enter callback.
    void addCallback(const char* name, CallbackMember member, int data) override;
    int create(Composite* parent, const char* name, Args& args) override;

    void setInteger(int value);
    // The text as a signed decimal number: leading blanks skipped, an optional sign, digits up
    // to the first other character; 0 without digits. A number beyond the range of int answers
    // the nearest end of the range.
    int getInteger();

    // The handler of the characters and commands that reach the control.
    LRESULT filterKey(Event& event);

private:
    std::unique_ptr<CallbackEntry> activateEntry;
};

} // namespace ZARN
