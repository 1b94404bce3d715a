/*
 * Checks that HashTable finds and removes the right object when several keys fall into one bucket,
 * when a key is added twice, and when keys exceed the signed range. Objects are told apart by
 * address, and keys are picked so that they collide.
 */
#include "core/HashTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

using namespace ZARN;

TEST(HashTable, KeysSharingABucketAreKeptApart) {
    HashTable table(113);
    Object five, other;
    table.add(5, &five);
    table.add(118, &other); // 118 % 113 == 5
    EXPECT_EQ(table.lookup(5), &five);
    EXPECT_EQ(table.lookup(118), &other);
    EXPECT_TRUE(table.remove(118));
    EXPECT_EQ(table.lookup(118), nullptr);
    EXPECT_EQ(table.lookup(5), &five);
}

TEST(HashTable, ANewerDuplicateHidesTheOlder) {
    HashTable table(113);
    Object a, b;
    table.add(7, &a);
    HashEntry* entry = table.add(7, &b);
    EXPECT_EQ(entry->getObject(), &b);
    EXPECT_EQ(entry->getKey(), 7u);
    EXPECT_EQ(table.lookup(7), &b);
    // Takes away only the newest entry for the key, so the older one becomes visible again.
    EXPECT_TRUE(table.remove(7));
    EXPECT_EQ(table.lookup(7), &a);
    EXPECT_TRUE(table.remove(7));
    EXPECT_EQ(table.lookup(7), nullptr);
    EXPECT_FALSE(table.remove(7));
}

TEST(HashTable, LargeKeysUseUnsignedBuckets) {
    HashTable table(113);
    Object high, top, low;
    table.add(0x80000000u, &high);
    table.add(UINT32_MAX, &top);
    // UINT32_MAX % 113 is 15, so key 15 shares its bucket. Taken as signed, the large key would be
    // -1 and its remainder negative, outside the table.
    table.add(UINT32_MAX % 113, &low);
    EXPECT_EQ(table.lookup(0x80000000u), &high);
    EXPECT_EQ(table.lookup(UINT32_MAX), &top);
    EXPECT_EQ(table.lookup(UINT32_MAX % 113), &low);
    EXPECT_TRUE(table.remove(UINT32_MAX));
    EXPECT_EQ(table.lookup(UINT32_MAX % 113), &low);
}

TEST(HashTable, RemovingFromTheMiddleOfAChainKeepsTheRest) {
    // With one bucket every key lands in the same chain.
    HashTable table(1);
    Object a, b, c;
    table.add(1, &a);
    table.add(2, &b);
    table.add(3, &c); // chain: 3, 2, 1
    // Entry 3 must now lead to entry 1, or key 1 would be lost.
    EXPECT_TRUE(table.remove(2));
    EXPECT_EQ(table.lookup(1), &a);
    EXPECT_EQ(table.lookup(3), &c);
    EXPECT_FALSE(table.remove(2));
}

TEST(HashTable, ImpossibleBucketCountsAreAllocationFailures) {
    EXPECT_THROW(HashTable(0), std::bad_alloc);
    EXPECT_THROW(HashTable(-1), std::bad_alloc);
    EXPECT_THROW(HashTable(INT32_MAX), std::bad_alloc); // more than 4 GiB of bucket pointers
}
