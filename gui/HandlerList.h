#pragma once
#include "core/Collection.h"
#include "core/Entry.h"
#include "gui/BoundMember.h"
#include "gui/Event.h"

namespace ZARN {

using HandlerMember = BoundMember<LRESULT, Event>;

// A message handler: a member of its receiver that takes the Event of one message number and
// answers the window procedure's result.
class HandlerEntry : public Entry {
public:
    HandlerEntry(UINT message, HandlerMember member, int data);

    // Hands the entry's data to the event and answers the member's result.
    LRESULT call(Event& event) const;

    UINT getMessage() const { return message; }
    HandlerEntry* getNext() const { return next; }

private:
    friend class HandlerList;
    UINT message;
    HandlerMember member;
    HandlerEntry* next = nullptr;
};

// The message handlers of a view's window, newest first. It owns its entries, never the
// receivers.
class HandlerList : public List {
public:
    HandlerList() = default;
    ~HandlerList() override;

    HandlerEntry* add(UINT message, HandlerMember member, int data);
    // Runs the first handler of the event's message number (compared by the low 16 bits) and
    // answers whether there was one.
    bool call(Event& event, LRESULT& result) const;
    void clear() override;

    HandlerEntry* getFirst() const { return static_cast<HandlerEntry*>(head); }
};

} // namespace ZARN
