#pragma once
#include "core/Collection.h"

namespace ZARN {

// A singly linked list of Object pointers in insertion order. It owns its entries, never the
// objects; objects are compared by address.
class LinkedList : public List {
public:
    LinkedList() = default;
    ~LinkedList() override;

    bool add(Object* object) override;
    void clear() override;
    int getCount() const override;
    bool remove(Object* object) override;
    bool contains(Object* object) const override;
    // Selection sort by compare that moves objects between the entries; other orders do nothing.
    void sort(int order) override;

    ListEntry* getHead() const { return static_cast<ListEntry*>(head); }
};

} // namespace ZARN
