#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// A control of the "ComboBox" class; its type (simple, drop-down, drop-down list) comes from
// the caller's "style". Filled and read like a ListBox, with "maxLength" and "labelString" for
// its edit field.
class ComboBox : public Primitive {
public:
    ComboBox() = default;
    // Wraps an existing combo-box window without owning it.
    ComboBox(Composite* parent, HWND window) : Primitive(parent, window) {}

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;
    // "itemsList" answers a new buffer, which the caller deletes with delete[].
    void getValues(Args& args) override;
    // A width or height absent from args is added to them as 100, so the box always takes a
    // size.
    void setValues(Args& args) override;
    // A drop-down box is as tall as its closed selection field.
    Dimension getSize() override;
    const char* getDefaultCallbackName() override;
};

} // namespace ZARN
