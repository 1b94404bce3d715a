#pragma once
#include "TaskbarProgress.h"
#include "TransferTable.h"
#include "core/Object.h"
#include "gui/ListView.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN {

class Action;
class Composite;
class Event;
class ServerContext;

// The main window's view of transfers: a report list at the top of its client area, one row
// per transfer of the table, brought up to date twice a second; View > Transfers shows and
// hides it (shown at first, for the session only); a row's context menu, or the command
// ID_TRANSFER_DISCONNECT, cuts the selected transfer. It also sets the taskbar button's
// progress of the running transfers together. The table is fed on the server's threads;
// everything else here runs on the GUI thread.
class TransfersPane : public Object {
public:
    static constexpr UINT updateMilliseconds = 500;
    // The share of the owner's client height the list takes while shown.
    static constexpr int heightPercent = 40;
    static constexpr int columnCount = 7;

    // Creates the list as a child of owner, which must outlive this pane; cuts go to server.
    TransfersPane(Composite& owner, ServerContext& server);
    ~TransfersPane() override;
    TransfersPane(const TransfersPane&) = delete;
    TransfersPane& operator=(const TransfersPane&) = delete;

    // What the server's notices are kept in; safe from any thread.
    TransferTable& getTable() { return table; }
    // Places the list at the top of a client area width x height; answers the height it takes,
    // 0 while hidden.
    int place(int width, int height);
    // The columns' widths follow the owner's new resolution.
    void rescale(int dpi);
    bool isShown() const { return shown; }
    // Brings the rows and the taskbar's bar up to what the table holds now.
    void update();

private:
    // What a row of the list shows, as last set, so that only changed texts are set again.
    struct ShownRow {
        uint64_t id = 0;
        bool finished = false;
        int percent = 0;
        std::array<std::wstring, columnCount> texts;
    };

    int toggle(Action& action);
    int disconnectSelected(Action& action);
    int customDraw(Action& action);
    LRESULT timer(Event& event);
    LRESULT contextMenu(Event& event);
    LRESULT taskbarButtonCreated(Event& event);
    void showRow(int index, const TransferTable::Row& row);
    int selectedIndex() const;
    void greyRow(NMLVCUSTOMDRAW& draw) const;
    void drawProgress(HDC dc, int item, const RECT& cell);
    void relayout();

    Composite& owner;
    ServerContext& server;
    ListView list;
    TransferTable table;
    TaskbarProgress taskbar;
    std::vector<ShownRow> rows;
    int dpi;
    bool shown = true;
};

} // namespace ZARN
