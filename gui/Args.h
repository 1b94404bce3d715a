#pragma once
#include "core/Object.h"
#include "gui/StyleFlag.h"

#include <concepts>
#include <cstdint>

namespace ZARN {

// One entry of an argument list: a name constant (compared by address) and a machine word that
// holds an integer, style bits, a Boolean, a pointer to text, a resource id, or, for getValues,
// the address of the variable that receives the answer.
struct Arg {
    const char* name;
    intptr_t value;
};

// A fixed-capacity, ordered list of named values that configures a view. The first entry of a
// name wins for get and find; "style" and "exStyle" accumulate their bits in one entry. The
// list never owns what its values point to.
class Args : public Object {
public:
    static constexpr int capacity = 50;

    Args();
    ~Args() override;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    // Appends, except that "style" and "exStyle" are ORed into an entry already present; a full
    // list stores nothing new.
    template <std::integral T> Args& set(const char* name, T value) {
        return setWord(name, static_cast<intptr_t>(value));
    }
    Args& set(const char* name, const void* value) {
        return setWord(name, reinterpret_cast<intptr_t>(value));
    }

    // Overwrites the first entry of the name, else appends (within the capacity).
    template <std::integral T> Args& replace(const char* name, T value) {
        return replaceWord(name, static_cast<intptr_t>(value));
    }
    Args& replace(const char* name, const void* value) {
        return replaceWord(name, reinterpret_cast<intptr_t>(value));
    }

    // The first entry's value, 0 when the name is absent.
    intptr_t get(const char* name) const;
    // Sets value to the first entry's value, or to 0 when the name is absent.
    bool find(const char* name, intptr_t& value) const;
    Args& clear();

    // ORs into "style" the bit of every row whose name is present with a non-zero value.
    Args& addStyleFlags(const StyleFlag* table, int rows);
    // Turns "x", "y", "width" and "height" from dialog units into pixels (all four end up
    // present).
    Args& convertDialogUnits();

    int getCount() const { return count; }
    const Arg& getEntry(int index) const { return entries[index]; }

private:
    Args& setWord(const char* name, intptr_t value);
    Args& replaceWord(const char* name, intptr_t value);
    void append(const char* name, intptr_t value);
    Arg* firstEntry(const char* name) const;

    int count = 0;
    Arg* entries;
};

} // namespace ZARN
