#pragma once
// What the fuzz targets share: a check that stops the run (libFuzzer then saves the input as
// a crash file), and the input as a NUL-terminated text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// The input bytes; c_str() ends the text at the first NUL the input holds, as a C text would.
inline std::string bytesOf(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The contents of a ZARN::String, "" when it has no buffer.
template <typename S> std::string textOf(const S& s) {
    return s.getContents() != nullptr ? std::string(s.getContents()) : std::string();
}

} // namespace fuzz
