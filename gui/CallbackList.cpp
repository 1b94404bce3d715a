/*
 * Keeps callbacks in a singly linked chain and runs the one that fits a name and a window value.
 * New entries go in front and the search stops at the first match, so a newer registration hides
 * an older one with the same name and identifier.
 */
#include "gui/CallbackList.h"

#include <utility>

namespace ZARN {

CallbackEntry::CallbackEntry(const char* name, intptr_t identifier, CallbackMember member, int data)
    : Entry(member.getReceiver(), data), name(name), identifier(identifier),
      member(std::move(member)) {}

int CallbackEntry::call(Action& action) const {
    action.setData(data);
    return member(action);
}

CallbackList::~CallbackList() {
    CallbackEntry* entry = getFirst();
    while (entry != nullptr) {
        // The link lies inside the entry, so it is read before the entry is deleted.
        CallbackEntry* next = entry->next;
        delete entry;
        entry = next;
    }
}

CallbackEntry* CallbackList::add(const char* name, intptr_t identifier, CallbackMember member,
                                 int data) {
    auto* entry = new CallbackEntry(name, identifier, std::move(member), data);
    entry->next = getFirst();
    head = entry;
    return entry;
}

void CallbackList::call(const char* name, intptr_t window, int reason, Event& event) const {
    Action action(reason, &event);
    HWND handle = reinterpret_cast<HWND>(window);
    for (CallbackEntry* entry = getFirst(); entry != nullptr; entry = entry->next) {
        // The value may be a command id instead of a handle; GWLP_ID is read only from a real
        // window.
        intptr_t windowId = IsWindow(handle) ? GetWindowLongPtrW(handle, GWLP_ID) : 0;
        if (entry->name == name && (entry->identifier == window || entry->identifier == windowId)) {
            entry->call(action);
            event.setResult(action.getResult());
            return;
        }
    }
}

} // namespace ZARN
