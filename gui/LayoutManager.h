#pragma once
#include "core/LinkedList.h"
#include "core/Object.h"
#include "gui/Window.h"

namespace ZARN {

class View;

// Places the children of a composite. The base places nothing.
class LayoutManager : public Object {
public:
    virtual void add(View* child);
    virtual void layout(int x, int y, int width, int height);
    virtual Dimension getPreferredSize(int width, int height);
};

// Gives every child the whole rectangle, in the order they were added. It does not own them.
class DefaultLayout : public LayoutManager {
public:
    void add(View* child) override;
    void layout(int x, int y, int width, int height) override;

    const LinkedList& getChildren() const { return children; }

private:
    LinkedList children;
};

} // namespace ZARN
