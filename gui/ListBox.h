#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// A control of the "ListBox" class, filled from "items" or "itemsList" and read back through
// "itemsList".
class ListBox : public Primitive {
public:
    ListBox() = default;
    // Wraps an existing list-box window without owning it.
    ListBox(Composite* parent, HWND window) : Primitive(parent, window) {}

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;
    // "itemsList" answers a new buffer, which the caller deletes with delete[].
    void getValues(Args& args) override;
    void setValues(Args& args) override;
    const char* getDefaultCallbackName() override;
};

} // namespace ZARN
