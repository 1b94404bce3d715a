#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ZARN::test {

// Reads a list view ("SysListView32") of another process: rows, cells and column titles.
class ListViewReader {
public:
    explicit ListViewReader(HWND listView, DWORD timeoutMs = 5000)
        : listView(listView), timeoutMs(timeoutMs) {}

    // -1 when the list did not answer.
    int getRowCount() const;
    int getColumnCount() const;
    int getColumnWidth(int column) const;

    // Texts of any length: the buffer in the other process grows until the text fits.
    bool getCellText(int row, int column, std::string& text) const;
    bool getColumnTitle(int column, std::string& text) const;
    // A cell's text through LVM_GETITEMTEXTW: the letters a Unicode list holds, whatever the ANSI
    // code page; up to 1023 characters.
    bool getWideCellText(int row, int column, std::wstring& text) const;
    // Every row's cells in the given number of columns; false when a cell could not be read.
    bool getRows(int columns, std::vector<std::vector<std::string>>& rows) const;
    // A cell's rectangle on the screen (LVM_GETSUBITEMRECT, LVIR_BOUNDS; the first column's is
    // its own, not the whole row's); false when the list did not answer.
    bool getCellRect(int row, int column, RECT& rect) const;
    // Selects row alone and gives it the focus mark; false when the list did not take it.
    bool selectRow(int row) const;

private:
    HWND listView;
    DWORD timeoutMs;
};

} // namespace ZARN::test
