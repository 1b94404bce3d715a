#pragma once
#include "core/Format.h"
#include "gui/Primitive.h"

namespace ZARN {

class CallbackEntry;

// A control of the "Edit" class: its text as "value", the edit style names, and appending at
// the end of the text whatever the user selected. The append operations only send messages,
// so any thread may call them; two appends at once may interleave.
class Text : public Primitive {
public:
    Text() = default;
    // Wraps an existing edit window without owning it.
    Text(Composite* parent, HWND window) : Primitive(parent, window) {}
    // Creates the control at once; throws InvalidWindowException when it cannot.
    Text(Composite* parent, const char* name, Args& args);

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;
    // "value" answers a new buffer with the text, which the caller deletes with delete[].
    void getValues(Args& args) override;
    void setValues(Args& args) override;

    // The appended texts are UTF-8; bytes that are not are taken in the ANSI code page (see
    // widenUtf8OrAnsi).
    // The text, then CR LF.
    virtual void appendLine(const char* text);
    virtual void appendText(const char* text);
    // Formats into 1024 bytes; a longer result is cut there.
    virtual void appendFormat(const char* format, ...) ZARN_PRINTF(2, 3);

    static Args& addDefaults(Args& args);
    // The notifications of an edit control, by the high word of WM_COMMAND's wParam.
    static const CallbackRow editCallbackRows[8];

protected:
    // Puts the caret at position, with nothing selected.
    virtual void selectAt(LRESULT position);
    // Calls the entry with an action whose data is the window text in UTF-8, at most
    // bufferSize - 1 characters of it (bufferSize at most 256), in a buffer that lives only during
    // the call.
    void activateWithText(const CallbackEntry& entry, Event& event, int bufferSize);

    // Makes the field take its keyboard input: limit characters at most, every character and
    // command message through the field's filterKey first.
    template <class Field> void filterKeysWith(Field* field, const char* name, int limit) {
        SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        subclass();
        addEventHandler(WM_CHAR, field, &Field::filterKey);
        addEventHandler(WM_COMMAND, field, &Field::filterKey);
        fitToLabel(name);
    }

private:
    void insertAtEnd(const char* text);
};

} // namespace ZARN
