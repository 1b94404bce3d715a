#pragma once
#include <windows.h>

#include <functional>

namespace ZARN::test {

// Asks done every intervalMs until it answers true or timeoutMs have passed; answers its last
// answer. Every wait of the driver ends: a program that never reacts fails the test.
inline bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD intervalMs = 20) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) {
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            return done();
        }
        Sleep(intervalMs);
    }
}

} // namespace ZARN::test
