#pragma once
#include <cstddef>

namespace ZARN {

// The library's allocator for texts whose ownership crosses class boundaries
// (String::adopt, StringConverter results). Answers null when memory is exhausted.
void* allocate(std::size_t size);
void release(void* block);

} // namespace ZARN
