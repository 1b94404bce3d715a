/*
 * Checks the defaults of the common base class: an id that starts at zero and travels with a copy,
 * a class name that stays the same through a base pointer, and a comparison that answers 0 even
 * for null.
 */
#include "core/Object.h"

#include "core/CriticalSection.h"
#include "core/Exception.h"
#include "core/HashTable.h"
#include "core/LinkedList.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZARN;

TEST(Object, StartsWithIdZeroAndCopiesIt) {
    Object a;
    EXPECT_EQ(a.getId(), 0);
    a.setId(42);
    Object b(a);
    EXPECT_EQ(b.getId(), 42);
}

TEST(Object, EveryClassAnswersObjectAsItsClassName) {
    String s("x");
    LinkedList list;
    HashTable table(3);
    CriticalSection lock;
    Exception e("m", 1);
    const Object* objects[] = {&s, &list, &table, &lock, &e};
    for (const Object* o : objects) {
        EXPECT_STREQ(o->getClassName(), "Object");
    }
}

TEST(Object, BaseCompareIsAlwaysEqual) {
    Object a, b;
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_EQ(a.compare(nullptr), 0);
}
