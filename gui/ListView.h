#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// The common list-view control ("SysListView32"); its view mode comes from the caller's
// "style". The texts handed to its operations are copied by the control.
class ListView : public Primitive {
public:
    ListView() = default;

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;

    // Adds count left-aligned columns that share the control's present client width; nothing
    // for null titles or a count below 1.
    void setColumns(const char* const* titles, int count);
    // Inserts an item at index with the texts in its columns; answers the item's position (or
    // -1) for one text, otherwise setItemText's result for the last one. Without texts it
    // inserts nothing and answers -1.
    int insertRow(int index, const char* const* texts, int count);
    // Answers TRUE or FALSE as the control does.
    int setItemText(int item, int subItem, const char* text);
};

} // namespace ZARN
