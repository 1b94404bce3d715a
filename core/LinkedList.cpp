/*
 * Reaches every entry by walking from head, which is null for an empty list; no tail or count is
 * stored, so add and getCount take time proportional to the length. Entries are created in add and
 * deleted in remove or clear, while the objects in them are left alone.
 */
#include "core/LinkedList.h"

namespace ZARN {

LinkedList::~LinkedList() {
    clear();
}

bool LinkedList::add(Object* object) {
    auto* entry = new ListEntry(object);
    if (head == nullptr) {
        head = entry;
        return true;
    }
    ListEntry* last = getHead();
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = entry;
    return true;
}

void LinkedList::clear() {
    ListEntry* entry = getHead();
    while (entry != nullptr) {
        // Read before the delete, since the link is gone with the entry.
        ListEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    head = nullptr;
}

int LinkedList::getCount() const {
    int count = 0;
    for (ListEntry* e = getHead(); e != nullptr; e = e->next) {
        ++count;
    }
    return count;
}

// Takes out the first match only: an object added twice stays in the list once.
bool LinkedList::remove(Object* object) {
    ListEntry* previous = nullptr;
    for (ListEntry* e = getHead(); e != nullptr; previous = e, e = e->next) {
        if (e->object == object) {
            // Without a previous entry the match is the head, so head itself must move on.
            if (previous == nullptr) {
                head = e->next;
            } else {
                previous->next = e->next;
            }
            delete e;
            return true;
        }
    }
    return false;
}

bool LinkedList::contains(Object* object) const {
    for (ListEntry* e = getHead(); e != nullptr; e = e->next) {
        if (e->object == object) {
            return true;
        }
    }
    return false;
}

void LinkedList::sort(int order) {
    int n = getCount();
    ListEntry* current = getHead();
    // An empty list gives n - 1 = -1, so the loop ends before current, then null, is read.
    for (int step = 0; step < n - 1; ++step, current = current->next) {
        Object* candidate = current->object;
        ListEntry* chosen = current;
        for (ListEntry* e = current->next; e != nullptr; e = e->next) {
            int32_t relation = e->object->compare(candidate);
            // Order 0 puts the greatest first, order 1 the smallest: 2, 3, 1 becomes 3, 2, 1 under
            // order 0. Equal objects may change places.
            if ((order == 0 && relation > 0) || (order == 1 && relation < 0)) {
                candidate = e->object;
                chosen = e;
            }
        }
        chosen->object = current->object;
        current->object = candidate;
    }
}

} // namespace ZARN
