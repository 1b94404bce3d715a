/*
 * Supplies a base layout that places nothing and prefers a fixed 10 by 10 size, and a default one
 * that stretches its children over one shared rectangle.
 */
#include "gui/LayoutManager.h"

#include "gui/View.h"

namespace ZARN {

void LayoutManager::add(View*) {}

void LayoutManager::layout(int, int, int, int) {}

Dimension LayoutManager::getPreferredSize(int, int) {
    return Dimension(10, 10);
}

void DefaultLayout::add(View* child) {
    if (child != nullptr) {
        children.add(child);
    }
}

void DefaultLayout::layout(int x, int y, int width, int height) {
    for (ListEntry* entry = children.getHead(); entry != nullptr; entry = entry->getNext()) {
        // The cast relies on add, which stores only View pointers in the list.
        static_cast<View*>(entry->getObject())->reshape(x, y, width, height, TRUE);
    }
}

} // namespace ZARN
