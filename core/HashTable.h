#pragma once
#include "core/Entry.h"
#include "core/Object.h"

#include <cstdint>

namespace ZARN {

// A chained hash table from unsigned keys to Object pointers with a fixed number of buckets.
// Duplicate keys are kept; the newest one hides the older ones. It owns its entries, never the
// values.
class HashTable : public Object {
public:
    // Throws std::bad_alloc when the bucket array cannot be made (or size is not positive).
    explicit HashTable(int size);
    ~HashTable() override;
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    HashEntry* add(uint32_t key, Object* value);
    Object* lookup(uint32_t key) const;
    bool remove(uint32_t key);

    int getSize() const { return size; }

private:
    HashEntry*& bucketOf(uint32_t key) const { return buckets[key % static_cast<uint32_t>(size)]; }

    int size;
    HashEntry** buckets;
};

} // namespace ZARN
