/*
 * Creates an edit control, exchanges its text and style bits through argument lists, and appends
 * text at its end. The constructor and create both enter the defaults, create the window and then
 * apply the arguments to it. Each append goes through insertAtEnd, which places the caret with the
 * virtual selectAt, so a derived control can use another selection message.
 */
#include "gui/Text.h"

#include "gui/Args.h"
#include "gui/CallbackList.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"
#include "system/win32/WideName.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace ZARN {

// RichText::getCallbackTable copies these rows and starts its own at index 8, so the count is
// relied on there too.
const CallbackRow Text::editCallbackRows[8] = {
    {Names::changeCallback, EN_CHANGE},       {Names::errorSpaceCallback, EN_ERRSPACE},
    {Names::horizScrollCallback, EN_HSCROLL}, {Names::killFocusCallback, EN_KILLFOCUS},
    {Names::maxTextCallback, EN_MAXTEXT},     {Names::setFocusCallback, EN_SETFOCUS},
    {Names::updateCallback, EN_UPDATE},       {Names::vertScrollCallback, EN_VSCROLL},
};

Text::Text(Composite* parentView, const char* name, Args& args)
    : Primitive(parentView, name, addDefaults(args)) {
    Text::setValues(args);
}

Args& Text::addDefaults(Args& args) {
    return args.addStyleFlags(editStyleFlags, 7)
        .set(Names::style, WS_TABSTOP | ES_AUTOHSCROLL)
        .set(Names::exStyle, WS_EX_CLIENTEDGE)
        .set(Names::predefined, 1)
        .set(Names::useDefaultFont, useDefaultFontOn)
        .set(Names::className, "Edit");
}

int Text::create(Composite* parentView, const char* name, Args& args) {
    const int result = Primitive::create(parentView, name, addDefaults(args));
    // Applying values sends messages to the window, so it waits for success. The call is virtual:
    // a derived setValues, such as TextField's, runs here, before the derived create has finished.
    if (result != 0) {
        setValues(args);
    }
    return result;
}

const CallbackRow* Text::getCallbackTable(int& rows) {
    rows = 8;
    return editCallbackRows;
}

void Text::getValues(Args& args) {
    View::getValues(args);
    getStyleFlags(args, editStyleFlags, 7);
    intptr_t location = 0;
    if (args.find(Names::value, location) && location != 0) {
        *reinterpret_cast<char**>(location) = copyWindowText(hwnd);
    }
}

void Text::setValues(Args& args) {
    View::setValues(args);
    setStyleFlags(args, editStyleFlags, 7);
    intptr_t value = 0;
    // An absent "value" leaves the text as it is.
    if (args.find(Names::value, value)) {
        setWindowText(hwnd, reinterpret_cast<const char*>(value));
    }
}

void Text::selectAt(LRESULT position) {
    SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(position), position);
}

void Text::insertAtEnd(const char* text) {
    // Replacing an empty selection at the end inserts there and removes nothing, so a selection
    // the user made is not overwritten.
    selectAt(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // A null text counts as length zero, because strlen must not be given null.
    const std::wstring wide = widenUtf8OrAnsi(text, text != nullptr ? std::strlen(text) : 0);
    SendMessageW(hwnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Text::appendText(const char* text) {
    insertAtEnd(text);
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
}

void Text::appendLine(const char* text) {
    insertAtEnd(text);
    insertAtEnd("\r\n");
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
}

void Text::appendFormat(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // A negative result is a formatting error and leaves the buffer's content unspecified, so an
    // empty text is appended instead. A result of 2000 bytes is no error: the first 1023 and the
    // terminator are in the buffer.
    if (length < 0) {
        text[0] = '\0';
    }
    appendText(text);
}

void Text::activateWithText(const CallbackEntry& entry, Event& event, int bufferSize) {
    wchar_t wide[256] = L"";
    // The smaller of bufferSize and the array length is used, so a bufferSize of 300 still reads
    // at most 255 characters and the terminator.
    GetWindowTextW(hwnd, wide, bufferSize < 256 ? bufferSize : 256);
    const std::string text = narrowText(wide);
    Action action(0, &event);
    action.setData(reinterpret_cast<intptr_t>(text.c_str()));
    entry.invoke(action);
}

} // namespace ZARN
