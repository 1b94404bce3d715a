/*
 * Filters what is typed into a single-line edit and calls back for keys and for Enter. create
 * makes the control, routes its characters to filterKey and then applies the data type, which sets
 * both the text limit and the characters that accepts lets through. The two callbacks live in the
 * field itself, not in the parent as View::addCallback arranges.
 */
#include "gui/TextField.h"

#include "gui/Args.h"
#include "gui/DC.h"
#include "gui/ResourceNames.h"

namespace ZARN {

namespace {

constexpr unsigned backspace = 8;
constexpr unsigned enter = 13;

// The text limit of each data type; -1 for a type that keeps the limit it has.
int limitOf(intptr_t dataType) {
    switch (dataType) {
    case 0:
        return 256;
    case 1:
        return 6;
    case 2:
        return 1;
    default:
        return -1;
    }
}

} // namespace

TextField::~TextField() = default;

void TextField::addCallback(const char* name, CallbackMember member, int data) {
    // Names are compared by address. Assigning a new entry deletes the one before it.
    if (name == Names::activateCallback) {
        activateEntry = std::make_unique<CallbackEntry>(name, 0, std::move(member), data);
    } else if (name == Names::keyInCallback) {
        keyInEntry = std::make_unique<CallbackEntry>(name, 0, std::move(member), data);
    }
}

int TextField::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::style, WS_BORDER | ES_AUTOHSCROLL);
    const int result = Text::create(parentView, name, args);
    // Both entries are emptied even when creation failed, so callbacks have to be added after
    // create.
    activateEntry.reset();
    keyInEntry.reset();
    if (result == 0) {
        return result;
    }
    filterKeysWith(this, name, 256);
    dataType = 0;
    // Text::create has already applied the arguments once, but the two steps above then set the
    // limit to 256 and the type to 0. Applying them again restores the wanted type: with dataType
    // 1 the limit ends at 6.
    setValues(args);
    return result;
}

void TextField::getValues(Args& args) {
    Text::getValues(args);
    intptr_t location = 0;
    if (args.find(Names::dataType, location) && location != 0) {
        *reinterpret_cast<int*>(location) = dataType;
    }
}

void TextField::setValues(Args& args) {
    Text::setValues(args);
    intptr_t value = 0;
    if (args.find(Names::dataType, value)) {
        dataType = static_cast<int32_t>(value);
        const int limit = limitOf(value);
        // An unlisted type, such as 3, is stored but keeps the limit in force, and accepts lets
        // every character through for it.
        if (limit > 0) {
            SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        }
    }
}

Dimension TextField::getSize() {
    ClientDC dc(this);
    HGDIOBJ previous = dc.select(font);
    // The height is that of the field's font plus 8: a character height of 16 gives 24.
    const int lineHeight = dc.getCharHeight() + 8;
    int x = 0, y = 0, width = 0, height = 0;
    getGeometry(x, y, width, height);
    reshape(x, y, width, lineHeight, TRUE);
    // The earlier font goes back into the device context before dc ends, so the field's font is no
    // longer selected there.
    if (previous != nullptr) {
        SelectObject(dc.getHdc(), previous);
    }
    return Dimension(width, lineHeight);
}

bool TextField::accepts(unsigned character) const {
    switch (dataType) {
    case 1:
        // Backspace arrives as a character message too, so it must pass or the user could not
        // delete with it.
        return (character >= '0' && character <= '9') || character == backspace;
    case 2:
        return character == '0' || character == '1' || character == backspace;
    default:
        return true;
    }
}

LRESULT TextField::filterKey(Event& event) {
    const unsigned character = LOWORD(event.getWParam());
    if (keyInEntry != nullptr) {
        Action action(0, &event);
        keyInEntry->call(action);
    }
    if (character == enter) {
        if (activateEntry != nullptr) {
            activateWithText(*activateEntry, event, 256);
        }
        // Returning without defaultProc keeps Enter from the control, whether or not a callback is
        // set.
        return 0;
    }
    return accepts(character) ? defaultProc(event) : 0;
}

} // namespace ZARN
