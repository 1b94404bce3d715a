/*
 * Checks LinkedList's order, removal, sorting and handling of duplicates, and that the List base
 * class stores nothing. The helpers walk the entries from the head and return the objects or their
 * joined texts, so one comparison covers both content and order. The lists hold plain pointers to
 * objects on the test's stack, which the tests keep alive for as long as they are used.
 */
#include "core/LinkedList.h"

#include "core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZARN;

namespace {

std::vector<Object*> objectsOf(const LinkedList& list) {
    std::vector<Object*> objects;
    for (ListEntry* e = list.getHead(); e != nullptr; e = e->getNext()) {
        objects.push_back(e->getObject());
    }
    return objects;
}

// Only for lists holding nothing but String objects, since the cast is not checked.
std::string textsOf(const LinkedList& list) {
    std::string texts;
    for (Object* o : objectsOf(list)) {
        texts += static_cast<String*>(o)->getContents();
    }
    return texts;
}

// Counts its destructions, so a test can see that containers never delete their objects.
struct Counted : Object {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(LinkedList, KeepsInsertionOrderAndRemovesByAddress) {
    int deaths = 0;
    // Declared after deaths so that they are destroyed before it: their destructors still write to
    // it.
    Counted a(&deaths), b(&deaths), c(&deaths);
    {
        LinkedList list;
        EXPECT_TRUE(list.add(&a));
        EXPECT_TRUE(list.add(&b));
        EXPECT_TRUE(list.add(&c));
        EXPECT_EQ(objectsOf(list), (std::vector<Object*>{&a, &b, &c}));
        EXPECT_EQ(list.getCount(), 3);

        EXPECT_TRUE(list.remove(&b));
        EXPECT_EQ(objectsOf(list), (std::vector<Object*>{&a, &c}));
        EXPECT_FALSE(list.contains(&b));
        EXPECT_TRUE(list.contains(&c));
        EXPECT_FALSE(list.remove(&b));

        EXPECT_TRUE(list.remove(&a)); // the head
        EXPECT_EQ(objectsOf(list), (std::vector<Object*>{&c}));
        list.add(&a);
        list.clear();
        EXPECT_EQ(list.getHead(), nullptr);
        EXPECT_EQ(list.getCount(), 0);
        // Leaves one object in the list, so the end of the block tests the list's destructor as
        // well as remove and clear.
        list.add(&b);
    }
    // The objects themselves are still alive here, so a count above 0 could only come from the
    // list.
    EXPECT_EQ(deaths, 0);
}

TEST(LinkedList, RemoveTakesOnlyTheFirstOfDuplicates) {
    Object a;
    LinkedList list;
    list.add(&a);
    list.add(&a);
    EXPECT_TRUE(list.remove(&a));
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_TRUE(list.contains(&a));
}

TEST(LinkedList, SortOrders) {
    // 1 sorts ascending and 0 descending; other values, here 2 and -1, leave the insertion order
    // "bac".
    struct Case {
        int order;
        const char* expected;
    } cases[] = {{1, "abc"}, {0, "cba"}, {2, "bac"}, {-1, "bac"}};
    for (const Case& c : cases) {
        String b("b"), a("a"), cc("c");
        LinkedList list;
        list.add(&b);
        list.add(&a);
        list.add(&cc);
        list.sort(c.order);
        EXPECT_EQ(textsOf(list), c.expected) << "order " << c.order;
    }
}

TEST(LinkedList, SortKeepsEqualElementsInPlaceAndMovesObjectsNotEntries) {
    String a1("a"), b("b"), a2("a");
    LinkedList list;
    list.add(&a1);
    list.add(&b);
    list.add(&a2);
    ListEntry* first = list.getHead();
    list.sort(1);
    EXPECT_EQ(list.getHead(), first);
    // Both "a" strings have equal text, so only their addresses show that a1 stayed ahead of a2:
    // a1, b, a2 becomes a1, a2, b.
    EXPECT_EQ(objectsOf(list), (std::vector<Object*>{&a1, &a2, &b}));
}

TEST(LinkedList, SortOfShortListsDoesNothing) {
    LinkedList empty;
    empty.sort(1);
    EXPECT_EQ(empty.getCount(), 0);
    String only("x");
    LinkedList one;
    one.add(&only);
    // Order 0 would reverse a longer list; a single entry has nothing to trade places with.
    one.sort(0);
    EXPECT_EQ(objectsOf(one), (std::vector<Object*>{&only}));
}

TEST(List, BaseOperationsStoreNothing) {
    List list;
    Object o;
    // The base add reports failure, so a caller can tell that the object was not kept.
    EXPECT_FALSE(list.add(&o));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(list.contains(&o));
    EXPECT_FALSE(list.remove(&o));
    list.clear();
    list.sort(1);
    EXPECT_EQ(list.getCount(), 0);
}
