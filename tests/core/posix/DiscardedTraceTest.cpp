#include "core/Trace.h"

#include <gtest/gtest.h>

using namespace ZARN;

// Without a sink there is nowhere for the text to go; trace must still format and return.
TEST(NativeTrace, WithoutASinkTheTextIsDiscarded) {
    setTraceSink(nullptr);
    trace("%s %d\r\n", "discarded", 1);
    trace("%s", std::string(4000, 'z').c_str());
    SUCCEED();
}
