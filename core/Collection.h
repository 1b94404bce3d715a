#pragma once
#include "core/Entry.h"
#include "core/Object.h"

namespace ZARN {

class Sortable {
public:
    virtual ~Sortable() = default;
    // Order 0 puts the greatest first, order 1 the smallest first.
    virtual void sort(int order) = 0;
};

// A container of Object pointers that never owns the objects.
class Collection : public Object {
public:
    virtual bool add(Object* object) = 0;
    virtual void clear() = 0;
    virtual int getCount() const = 0;
    virtual bool remove(Object* object) = 0;
    virtual bool contains(Object* object) const = 0;
};

// Base of the chained lists. Its own operations store nothing; the list classes override them.
class List : public Collection, public Sortable {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool add(Object*) override { return false; }
    void clear() override {}
    int getCount() const override { return 0; }
    bool remove(Object*) override { return false; }
    bool contains(Object*) const override { return false; }
    void sort(int) override {}

protected:
    Entry* head = nullptr; // owned chain, linked through the entries of the derived list
};

} // namespace ZARN
