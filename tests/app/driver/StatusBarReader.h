#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ZARN::test {

// Reads a status bar ("msctls_statusbar32") of another process.
class StatusBarReader {
public:
    explicit StatusBarReader(HWND statusBar, DWORD timeoutMs = 5000)
        : statusBar(statusBar), timeoutMs(timeoutMs) {}

    // The right edges of the parts (-1: to the bar's right end); false when the bar did not
    // answer.
    bool getParts(std::vector<int>& edges) const;
    // The text of one part, without its drawing flags.
    bool getText(int part, std::string& text) const;
    // The same, answering "" when the bar did not answer.
    std::string text(int part) const;
    // The part's letters through SB_GETTEXTW; "" when the bar did not answer.
    std::wstring wideText(int part) const;

private:
    HWND statusBar;
    DWORD timeoutMs;
};

} // namespace ZARN::test
