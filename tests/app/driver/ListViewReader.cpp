/*
 * Asks a list view in another process for its contents by sending it messages, each with a time
 * limit. Messages that carry a structure need it in the list's own address space, so it is written
 * to a RemoteMemory block, the message is sent with that block as parameter, and the answer is
 * read back from it. readText does this for ANSI cell texts and column titles; the other methods
 * with a structure do it themselves. The structures have the driver's own layout, so the other
 * program must have the same pointer size.
 */
#include "ListViewReader.h"

#include "RemoteMemory.h"

#include <commctrl.h>

#include <cstring>

namespace ZARN::test {

namespace {

// Gives up early on a program that is not responding, and keeps this thread from handling sent
// messages while it waits.
constexpr UINT sendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
constexpr std::size_t firstBufferSize = 256;
constexpr std::size_t largestBufferSize = 1 << 20;

// Sends a request whose structure (of type Request, at the start of a block in the list's
// process) names a text buffer that follows it. The list answers the length it copied for
// items and nonzero for columns; a full buffer may mean a cut text, so the buffer grows.
template <typename Request>
bool readText(HWND listView, DWORD timeoutMs, UINT message, WPARAM index, Request request,
              bool answersLength, std::string& text) {
    // Sizes run 256, 1024, 4096 and so on up to 1048576; a text that does not fit the last one
    // gives false.
    for (std::size_t size = firstBufferSize; size <= largestBufferSize; size *= 4) {
        RemoteMemory memory(listView, sizeof(Request) + size);
        if (!memory.isValid()) {
            return false;
        }
        // The pointer must be the address in the list's process and changes with each new block,
        // so it is set anew in each round.
        request.pszText = static_cast<char*>(memory.at(sizeof(Request)));
        request.cchTextMax = static_cast<int>(size);
        std::string buffer(size, '\0');
        DWORD_PTR answer = 0;
        // The text area is cleared first, so that a list that writes nothing gives an empty text.
        // An answer of 0 is an error only for columns, since an empty cell has length 0 too.
        if (!memory.write(0, &request, sizeof request) ||
            !memory.write(sizeof(Request), buffer.data(), size) ||
            !SendMessageTimeoutA(listView, message, index, memory.asParameter(), sendFlags,
                                 timeoutMs, &answer) ||
            (!answersLength && answer == 0) || !memory.read(sizeof(Request), buffer.data(), size)) {
            return false;
        }
        buffer.back() = '\0';
        const std::size_t length = std::strlen(buffer.c_str());
        // Strictly less: in 256 characters a text of 254 is taken, while one of 255 fills the
        // buffer and is asked for again with 1024.
        if (length + 1 < size) {
            text = buffer.substr(0, length);
            return true;
        }
    }
    return false;
}

} // namespace

int ListViewReader::getRowCount() const {
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutA(listView, LVM_GETITEMCOUNT, 0, 0, sendFlags, timeoutMs, &count)) {
        return -1;
    }
    return static_cast<int>(count);
}

// The list does not count its columns itself, so its header control is asked. A list without a
// header gives -1.
int ListViewReader::getColumnCount() const {
    DWORD_PTR header = 0;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutA(listView, LVM_GETHEADER, 0, 0, sendFlags, timeoutMs, &header) ||
        header == 0 ||
        !SendMessageTimeoutA(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, sendFlags,
                             timeoutMs, &count)) {
        return -1;
    }
    return static_cast<int>(count);
}

int ListViewReader::getColumnWidth(int column) const {
    DWORD_PTR width = 0;
    if (!SendMessageTimeoutA(listView, LVM_GETCOLUMNWIDTH, column, 0, sendFlags, timeoutMs,
                             &width)) {
        return -1;
    }
    return static_cast<int>(width);
}

bool ListViewReader::getCellText(int row, int column, std::string& text) const {
    // The list answers an empty text for a row it does not have.
    if (row < 0 || row >= getRowCount()) {
        return false;
    }
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    return readText(listView, timeoutMs, LVM_GETITEMTEXTA, row, item, true, text);
}

bool ListViewReader::getColumnTitle(int column, std::string& text) const {
    LVCOLUMNA request = {};
    request.mask = LVCF_TEXT;
    return readText(listView, timeoutMs, LVM_GETCOLUMNA, column, request, false, text);
}

// rows is replaced only when every cell was read. getCellText asks for the row count each time, so
// a row that vanishes meanwhile makes the result false.
bool ListViewReader::getRows(int columns, std::vector<std::vector<std::string>>& rows) const {
    const int count = getRowCount();
    if (count < 0) {
        return false;
    }
    std::vector<std::vector<std::string>> read(count, std::vector<std::string>(columns));
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!getCellText(row, column, read[row][column])) {
                return false;
            }
        }
    }
    rows = read;
    return true;
}

bool ListViewReader::getCellRect(int row, int column, RECT& rect) const {
    RemoteMemory memory(listView, sizeof(RECT));
    // On the way in, left holds the kind of rectangle and top the column; the list overwrites both
    // with its answer.
    RECT request = {LVIR_BOUNDS, column, 0, 0};
    DWORD_PTR answer = 0;
    if (!memory.isValid() || !memory.write(0, &request, sizeof request) ||
        !SendMessageTimeoutA(listView, LVM_GETSUBITEMRECT, row, memory.asParameter(), sendFlags,
                             timeoutMs, &answer) ||
        answer == 0 || !memory.read(0, &rect, sizeof rect)) {
        return false;
    }
    if (column == 0) {
        // The first column's bounds are the whole row's: it ends where the second begins.
        RECT second = {LVIR_BOUNDS, 1, 0, 0};
        // When row bounds run from 0 to 300 and column 1 starts at 100, right becomes 100. If this
        // second request fails, the row's bounds stay.
        if (memory.write(0, &second, sizeof second) &&
            SendMessageTimeoutA(listView, LVM_GETSUBITEMRECT, row, memory.asParameter(), sendFlags,
                                timeoutMs, &answer) &&
            answer != 0 && memory.read(0, &second, sizeof second)) {
            rect.right = second.left;
        }
    }
    // The list answers in its client coordinates; the RECT is converted to screen coordinates as
    // two points.
    MapWindowPoints(listView, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

bool ListViewReader::selectRow(int row) const {
    RemoteMemory memory(listView, sizeof(LVITEMA));
    LVITEMA item = {};
    // Only the bits in stateMask change; the row itself goes in the message's parameter, not in
    // the item.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    DWORD_PTR answer = 0;
    return memory.isValid() && memory.write(0, &item, sizeof item) &&
           SendMessageTimeoutA(listView, LVM_SETITEMSTATE, row, memory.asParameter(), sendFlags,
                               timeoutMs, &answer) &&
           answer != 0;
}

// Makes one attempt with a fixed buffer, so a longer text is cut to 1023 characters. The row is
// not checked against the row count first.
bool ListViewReader::getWideCellText(int row, int column, std::wstring& text) const {
    constexpr int letters = 1024;
    RemoteMemory memory(listView, sizeof(LVITEMW) + letters * sizeof(wchar_t));
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = static_cast<wchar_t*>(memory.at(sizeof(LVITEMW)));
    item.cchTextMax = letters;
    std::wstring buffer(letters, L'\0');
    DWORD_PTR answer = 0;
    if (!memory.isValid() || !memory.write(0, &item, sizeof item) ||
        !memory.write(sizeof(LVITEMW), buffer.data(), letters * sizeof(wchar_t)) ||
        !SendMessageTimeoutW(listView, LVM_GETITEMTEXTW, row, memory.asParameter(), sendFlags,
                             timeoutMs, &answer) ||
        !memory.read(sizeof(LVITEMW), buffer.data(), letters * sizeof(wchar_t))) {
        return false;
    }
    buffer.back() = L'\0';
    text = buffer.c_str();
    return true;
}

} // namespace ZARN::test
