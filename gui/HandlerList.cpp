/*
 * Keeps an owned, singly linked list of message handlers and runs the first one that matches an
 * event. New entries go in at the head, so the latest handler for a message hides the earlier
 * ones.
 */
#include "gui/HandlerList.h"

#include <utility>

namespace ZARN {

// The Entry base is initialized first, so the receiver is read before the parameter is moved from.
HandlerEntry::HandlerEntry(UINT message, HandlerMember member, int data)
    : Entry(member.getReceiver(), data), message(message), member(std::move(member)) {}

LRESULT HandlerEntry::call(Event& event) const {
    event.setData(data);
    return member(event);
}

HandlerList::~HandlerList() {
    clear();
}

HandlerEntry* HandlerList::add(UINT message, HandlerMember member, int data) {
    auto* entry = new HandlerEntry(message, std::move(member), data);
    entry->next = getFirst();
    head = entry;
    return entry;
}

bool HandlerList::call(Event& event, LRESULT& result) const {
    const UINT number = LOWORD(event.getMessage());
    for (HandlerEntry* entry = getFirst(); entry != nullptr; entry = entry->next) {
        // Both numbers are cut to 16 bits: 0x10111 finds a handler added for 0x0111.
        if (LOWORD(entry->message) == number) {
            result = entry->call(event);
            return true;
        }
    }
    return false;
}

void HandlerList::clear() {
    HandlerEntry* entry = getFirst();
    while (entry != nullptr) {
        // Read before the delete frees the entry that holds the link.
        HandlerEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    head = nullptr;
}

} // namespace ZARN
