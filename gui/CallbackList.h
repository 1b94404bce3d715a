#pragma once
#include "core/Collection.h"
#include "core/Entry.h"
#include "gui/BoundMember.h"
#include "gui/Event.h"

#include <cstdint>

namespace ZARN {

using CallbackMember = BoundMember<int, Action>;

// A named callback: a member of its receiver, called with an Action when a call names the same
// name constant and an identifier that matches.
class CallbackEntry : public Entry {
public:
    CallbackEntry(const char* name, intptr_t identifier, CallbackMember member, int data);

    // Hands the entry's data to the action and answers the member's result.
    int call(Action& action) const;
    // Answers the member's result for the action as it is, with the data its caller chose.
    int invoke(Action& action) const { return member(action); }

    const char* getName() const { return name; }
    // A window handle, a control id or a command id; the Object's own id is not used.
    intptr_t getIdentifier() const { return identifier; }
    CallbackEntry* getNext() const { return next; }

private:
    friend class CallbackList;
    const char* name;
    intptr_t identifier;
    CallbackMember member;
    CallbackEntry* next = nullptr;
};

// The named callbacks of a view, newest first. It owns its entries, never the receivers.
class CallbackList : public List {
public:
    CallbackList() = default;
    ~CallbackList() override;

    CallbackEntry* add(const char* name, intptr_t identifier, CallbackMember member, int data);
    // Calls the first entry of this name whose identifier is the window value itself or the
    // control id of that window, and copies the action's result into the event.
    void call(const char* name, intptr_t window, int reason, Event& event) const;

    CallbackEntry* getFirst() const { return static_cast<CallbackEntry*>(head); }
};

} // namespace ZARN
