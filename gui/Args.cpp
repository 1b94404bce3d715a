/*
 * Keeps a fixed-capacity list of name and value pairs that carries window creation settings. Names
 * are compared by address, not by text, so callers must pass the shared Names constants. Reads
 * take the first entry of a name, which makes the order of insertion matter.
 */
#include "gui/Args.h"

#include "gui/ResourceNames.h"

#include <windows.h>

namespace ZARN {

namespace {

bool accumulates(const char* name) {
    return name == Names::style || name == Names::exStyle;
}

} // namespace

Args::Args() : entries(new Arg[capacity]) {}

Args::~Args() {
    delete[] entries;
}

// Style bits are merged into the existing entry. Another name gets a further entry, so an earlier
// value stays in force; replaceWord is the way to change it.
Args& Args::setWord(const char* name, intptr_t value) {
    if (accumulates(name)) {
        if (Arg* entry = firstEntry(name)) {
            entry->value |= value;
            return *this;
        }
    }
    append(name, value);
    return *this;
}

Args& Args::replaceWord(const char* name, intptr_t value) {
    if (Arg* entry = firstEntry(name)) {
        entry->value = value;
    } else {
        append(name, value);
    }
    return *this;
}

void Args::append(const char* name, intptr_t value) {
    // A pair that arrives when the list is full is dropped without a signal.
    if (count < capacity) {
        entries[count++] = Arg{name, value};
    }
}

Arg* Args::firstEntry(const char* name) const {
    for (int i = 0; i < count; ++i) {
        if (entries[i].name == name) {
            return &entries[i];
        }
    }
    return nullptr;
}

intptr_t Args::get(const char* name) const {
    const Arg* entry = firstEntry(name);
    return entry == nullptr ? 0 : entry->value;
}

// Tells a missing name from a stored 0, which get cannot; value is written in both cases.
bool Args::find(const char* name, intptr_t& value) const {
    const Arg* entry = firstEntry(name);
    value = entry == nullptr ? 0 : entry->value;
    return entry != nullptr;
}

Args& Args::clear() {
    count = 0;
    return *this;
}

Args& Args::addStyleFlags(const StyleFlag* table, int rows) {
    for (int i = 0; i < rows; ++i) {
        intptr_t value = 0;
        if (find(table[i].name, value) && value != 0) {
            set(Names::style, table[i].flag);
        }
    }
    return *this;
}

Args& Args::convertDialogUnits() {
    // 32-bit unsigned arithmetic that truncates, as the dialog manager's own conversion does.
    const uint32_t units = static_cast<uint32_t>(GetDialogBaseUnits());
    const uint32_t baseX = units & 0xFFFF;
    const uint32_t baseY = units >> 16;
    auto scaled = [this](const char* name, uint32_t base, int shift) {
        uint32_t value = static_cast<uint32_t>(get(name)) * base;
        replace(name, static_cast<int32_t>(value >> shift));
    };
    // Horizontal units are quarters of the base width, vertical ones eighths of the base height:
    // with a base of 8 by 16, 10 units give 20 pixels either way. A missing name is stored as 0,
    // and a second call would scale again.
    scaled(Names::x, baseX, 2);
    scaled(Names::y, baseY, 3);
    scaled(Names::width, baseX, 2);
    scaled(Names::height, baseY, 3);
    return *this;
}

} // namespace ZARN
