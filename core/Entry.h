/*
 * Supplies the nodes that LinkedList and HashTable chain together. The containers are friends
 * because they relink next directly; clients can read the links but not change them.
 */
#pragma once
#include "core/Object.h"

#include <cstdint>

namespace ZARN {

// One element of a container: the object it stands for (never owned) and a client value.
class Entry : public Object {
public:
    explicit Entry(Object* object, int data = 0) : object(object), data(data) {}

    Object* getObject() const { return object; }
    void setObject(Object* value) { object = value; }
    int getData() const { return data; }

protected:
    Object* object;
    int data;
};

class ListEntry : public Entry {
public:
    explicit ListEntry(Object* object) : Entry(object) {}

    ListEntry* getNext() const { return next; }

private:
    friend class LinkedList;
    // Null marks the end of the list, so a new entry is ready to be its tail.
    ListEntry* next = nullptr;
};

class HashEntry : public Entry {
public:
    // Takes the former head of the chain as next, which puts the newer entry in front.
    HashEntry(uint32_t key, Object* value, HashEntry* next) : Entry(value), key(key), next(next) {}

    uint32_t getKey() const { return key; }
    HashEntry* getNext() const { return next; }

private:
    friend class HashTable;
    uint32_t key;
    HashEntry* next;
};

} // namespace ZARN
