#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// A control of the "Button" class; a click reaches the parent's "activateCallback".
class Button : public Primitive {
public:
    Button() = default;
    // Wraps an existing button window without owning it.
    Button(Composite* parent, HWND window) : Primitive(parent, window) {}

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;
    const char* getDefaultCallbackName() override;
};

} // namespace ZARN
