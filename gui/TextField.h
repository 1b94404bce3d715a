#pragma once
#include "gui/CallbackList.h"
#include "gui/Text.h"

#include <memory>

namespace ZARN {

// A single-line edit that takes over its keyboard input: what may be typed follows the data
// type (0 any text up to 256 characters, 1 up to six decimal digits, 2 one digit 0 or 1), and
// Enter calls the field's "activateCallback" with the text instead of reaching the control.
class TextField : public Text {
public:
    TextField() = default;
    ~TextField() override;

    using View::addCallback;
    // Keeps "activateCallback" (Enter) and "keyInCallback" (every character, before the
    // filter) in the field itself, one of each, the newest winning; other names are ignored.
    void addCallback(const char* name, CallbackMember member, int data) override;
    int create(Composite* parent, const char* name, Args& args) override;
    void getValues(Args& args) override;
    void setValues(Args& args) override;
    // One line of the field's font high, at the current width.
    Dimension getSize() override;

    // The handler of the characters and commands that reach the control.
    LRESULT filterKey(Event& event);

private:
    bool accepts(unsigned character) const;

    int32_t dataType = 0;
    std::unique_ptr<CallbackEntry> activateEntry;
    std::unique_ptr<CallbackEntry> keyInEntry;
};

} // namespace ZARN
