/*
 * Wraps malloc and free; size 0 still asks for one byte, so null means failure.
 */
#include "core/Memory.h"

#include <cstdlib>

namespace ZARN {

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* block) {
    std::free(block);
}

} // namespace ZARN
