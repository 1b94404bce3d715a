#include <gtest/gtest.h>

#include <cstdio>
#include <windows.h>

// Ends the process at once once the tests have run. A crew's last threads may still be on their
// way out as the last test ends; under Wine the process's exit cleanup was seen to wait for
// ever after such a test had passed (twice in a full suite, never alone), so the suite does not
// go through it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
