#include "core/HashTable.h"

#include <cstddef>
#include <new>

namespace ZARN {

namespace {

using Bucket = HashEntry*; // a bucket is the head of its chain

HashEntry** makeBuckets(int size) {
    // The array's size in bytes must fit 32 bits, as on the 32-bit target. The array holds
    // pointers, so the size of a pointer is meant:
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    if (size <= 0 || static_cast<uint64_t>(size) * sizeof(Bucket) > UINT32_MAX) {
        throw std::bad_alloc();
    }
    return new Bucket[static_cast<std::size_t>(size)]();
}

} // namespace

HashTable::HashTable(int bucketCount) : size(bucketCount), buckets(makeBuckets(bucketCount)) {}

HashTable::~HashTable() {
    for (int i = 0; i < size; ++i) {
        HashEntry* entry = buckets[i];
        while (entry != nullptr) {
            HashEntry* next = entry->next;
            delete entry;
            entry = next;
        }
    }
    delete[] buckets;
}

HashEntry* HashTable::add(uint32_t key, Object* value) {
    HashEntry*& first = bucketOf(key);
    first = new HashEntry(key, value, first);
    return first;
}

Object* HashTable::lookup(uint32_t key) const {
    for (HashEntry* e = bucketOf(key); e != nullptr; e = e->next) {
        if (e->key == key) {
            return e->object;
        }
    }
    return nullptr;
}

bool HashTable::remove(uint32_t key) {
    HashEntry*& first = bucketOf(key);
    HashEntry* previous = nullptr;
    for (HashEntry* e = first; e != nullptr; previous = e, e = e->next) {
        if (e->key == key) {
            (previous == nullptr ? first : previous->next) = e->next;
            delete e;
            return true;
        }
    }
    return false;
}

} // namespace ZARN
