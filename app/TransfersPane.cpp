/*
 * Keeps a report list in step with a table of transfers. A timer on the list drives update(),
 * which takes one snapshot of the table, matches it by id against rows, the record of what the
 * list shows, and hands each transfer to showRow(). The menu, disconnect and drawing handlers look
 * rows up by item index, so rows and the list's items must be added and removed together. Showing
 * or hiding the list goes through the owner's WM_SIZE, whose handler calls place() for the height
 * taken.
 */
#include "TransfersPane.h"

#include "core/Exception.h"
#include "gui/Args.h"
#include "gui/Composite.h"
#include "gui/Dpi.h"
#include "gui/ListView.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"
#include "resource.h"
#include "server/FolderListing.h"
#include "server/ServerContext.h"
#include "system/win32/WideName.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>

namespace ZARN {

namespace {

// The list's own timers have small numbers; this one is the pane's.
constexpr UINT_PTR updateTimer = 0x5A54;

// The values index columns, ShownRow::texts and the list's subitems alike, so a new column needs
// the same place in each, and a larger columnCount.
enum Column {
    clientColumn,
    fileColumn,
    sizeColumn,
    progressColumn,
    speedColumn,
    leftColumn,
    stateColumn
};

struct ColumnFormat {
    const wchar_t* title;
    int width; // at 96 dpi
    int alignment;
};

// 660 pixels together at 96 dpi: at 144 they still fit a screen 1024 pixels wide.
const ColumnFormat columns[TransfersPane::columnCount] = {
    {L"Client", 150, LVCFMT_LEFT},  {L"File", 150, LVCFMT_LEFT},  {L"Size", 64, LVCFMT_RIGHT},
    {L"Progress", 90, LVCFMT_LEFT}, {L"Speed", 72, LVCFMT_RIGHT}, {L"Time left", 62, LVCFMT_RIGHT},
    {L"State", 72, LVCFMT_LEFT},
};

std::wstring wide(const std::string& text) {
    return widenUtf8OrAnsi(text.c_str(), text.size());
}

std::wstring percentText(int percent) {
    return std::to_wstring(percent) + L" %";
}

} // namespace

TransfersPane::TransfersPane(Composite& ownerView, ServerContext& serverContext)
    : owner(ownerView), server(serverContext), taskbar(ownerView.getHandle()),
      dpi(ownerView.getDpi()) {
    Args args;
    args.set(Names::style, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL);
    if (list.create(&owner, "", args) == 0) {
        throw InvalidWindowException("Failed to create the transfers list", 0);
    }
    HWND handle = list.getHandle();
    const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    // The first argument is the mask: only these two styles change. Double buffering spares the
    // flicker of bars redrawn twice a second.
    SendMessageW(handle, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    for (int index = 0; index < columnCount; ++index) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = columns[index].alignment;
        column.cx = scaleToDpi(columns[index].width, dpi);
        column.pszText = const_cast<wchar_t*>(columns[index].title);
        SendMessageW(handle, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
    }
    list.subclass();
    list.addEventHandler(WM_TIMER, this, &TransfersPane::timer);
    list.addEventHandler(WM_CONTEXTMENU, this, &TransfersPane::contextMenu);
    list.addCallback(Names::customDrawCallback, this, &TransfersPane::customDraw);
    owner.registerCallback(Names::menuCallback, ID_VIEW_TRANSFERS, this, &TransfersPane::toggle);
    owner.registerCallback(Names::menuCallback, ID_TRANSFER_DISCONNECT, this,
                           &TransfersPane::disconnectSelected);
    owner.addEventHandler(TaskbarProgress::creationMessage(), this,
                          &TransfersPane::taskbarButtonCreated);
    CheckMenuItem(GetMenu(owner.getHandle()), ID_VIEW_TRANSFERS, MF_BYCOMMAND | MF_CHECKED);
    // Without a callback the timer arrives as WM_TIMER at the list's window, where timer() picks
    // it out by its id.
    SetTimer(handle, updateTimer, updateMilliseconds, nullptr);
}

TransfersPane::~TransfersPane() {
    // The body runs before the members go, so list can still give its handle.
    KillTimer(list.getHandle(), updateTimer);
}

int TransfersPane::place(int width, int height) {
    if (!shown) {
        return 0;
    }
    // Multiplied before dividing, to lose less: 250 gives 100, where dividing first would give 80.
    // A negative height, as when the status bar is taller than the client area, counts as 0.
    const int taken = std::max(0, height) * heightPercent / 100;
    list.reshape(0, 0, width, taken, TRUE);
    return taken;
}

void TransfersPane::rescale(int newDpi) {
    HWND handle = list.getHandle();
    for (int index = 0; index < columnCount; ++index) {
        // The width is read back from the list, not from columns, so one the user dragged keeps
        // its proportion: 200 at 96 dpi becomes 300 at 144.
        const int width = static_cast<int>(SendMessageW(handle, LVM_GETCOLUMNWIDTH, index, 0));
        SendMessageW(handle, LVM_SETCOLUMNWIDTH, index, MAKELPARAM(MulDiv(width, newDpi, dpi), 0));
    }
    // Only now, since the loop divides by the old resolution.
    dpi = newDpi;
}

// The table keeps its rows in the order the transfers started and only ever drops some or adds
// new ones at the end: the rows still there keep their items, so the selection and the scroll
// position stay.
void TransfersPane::update() {
    // The taskbar and the rows are fed from the same snapshot, so they agree. This runs while the
    // list is hidden too, which keeps the taskbar's progress going.
    const std::vector<TransferTable::Row> now = table.rows(GetTickCount64());
    const OverallProgress overall = overallProgress(now);
    taskbar.show(overall.sent, overall.total);
    HWND handle = list.getHandle();
    std::size_t next = 0; // in now
    // With rows 1, 2, 3 and a snapshot of 2, 3, 4, row 1 is deleted, 2 and 3 are refreshed in
    // place, and 4 is left for the loop below. After a deletion index stays, as the next row has
    // moved into it.
    for (std::size_t index = 0; index < rows.size();) {
        if (next < now.size() && rows[index].id == now[next].id) {
            showRow(static_cast<int>(index), now[next]);
            ++index;
            ++next;
            continue;
        }
        SendMessageW(handle, LVM_DELETEITEM, index, 0);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    }
    for (; next < now.size(); ++next) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(rows.size());
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(handle, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The empty texts match the item just inserted, so showRow() sets each text that is not
        // empty. A transfer first seen finished differs from the false here and gets its redraw.
        rows.push_back(ShownRow{now[next].id, false, 0, {}});
        showRow(static_cast<int>(rows.size() - 1), now[next]);
    }
}

void TransfersPane::showRow(int index, const TransferTable::Row& row) {
    ShownRow& shownRow = rows[static_cast<std::size_t>(index)];
    const bool running = !row.finished();
    const int percent = percentDone(row.sent, row.size);
    // In the order of Column. A finished transfer has no speed or time left. The std::min keeps
    // the remainder from falling below zero: 120 sent of 100 leaves 0.
    const std::array<std::wstring, columnCount> texts = {
        wide(row.client),
        wide(pathBelowRoot(row.path, server.documentRoot().getContents())),
        wide(readableSize(row.size)),
        percentText(percent),
        running ? wide(speedText(row.bytesPerSecond)) : std::wstring(),
        running ? wide(timeLeftText(row.size - std::min(row.sent, row.size), row.bytesPerSecond))
                : std::wstring(),
        wide(stateText(row.state)),
    };
    HWND handle = list.getHandle();
    for (int column = 0; column < columnCount; ++column) {
        std::wstring& current = shownRow.texts[static_cast<std::size_t>(column)];
        const std::wstring& text = texts[static_cast<std::size_t>(column)];
        // Setting an equal text would still repaint the cell.
        if (current == text) {
            continue;
        }
        current = text;
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = current.data();
        SendMessageW(handle, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    }
    // Needs no redraw of its own: the progress text is made from the same number, so a new percent
    // has already changed that cell.
    shownRow.percent = percent;
    if (shownRow.finished != row.finished()) {
        shownRow.finished = row.finished();
        SendMessageW(handle, LVM_REDRAWITEMS, index, index); // greyed as a whole
    }
}

// The search starts before the first item, and LVS_SINGLESEL allows one selected row at most.
// Answers -1 when there is none.
int TransfersPane::selectedIndex() const {
    const auto index = static_cast<int>(
        SendMessageW(list.getHandle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return index >= 0 && index < static_cast<int>(rows.size()) ? index : -1;
}

int TransfersPane::toggle(Action&) {
    shown = !shown;
    CheckMenuItem(GetMenu(owner.getHandle()), ID_VIEW_TRANSFERS,
                  MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
    if (shown) {
        update();
    }
    ShowWindow(list.getHandle(), shown ? SW_SHOWNA : SW_HIDE);
    // After shown has changed, since place() goes by it.
    relayout();
    return 0;
}

// The owner's size has not changed, so the system sends no WM_SIZE by itself; this one repeats the
// present client size to have the height shared out again.
void TransfersPane::relayout() {
    RECT client{};
    GetClientRect(owner.getHandle(), &client);
    SendMessageW(owner.getHandle(), WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(client.right, client.bottom));
}

int TransfersPane::disconnectSelected(Action&) {
    // Read afresh, because the timer goes on while the menu is open: the transfer may have
    // finished or its row moved up since. The cut goes by id, which does not shift as an index
    // does.
    const int index = selectedIndex();
    if (index >= 0 && !rows[static_cast<std::size_t>(index)].finished) {
        server.cutTransfer(rows[static_cast<std::size_t>(index)].id);
    }
    return 0;
}

LRESULT TransfersPane::timer(Event& event) {
    if (event.getWParam() != updateTimer) {
        return list.defaultProc(event);
    }
    update();
    return 0;
}

// A right-click on a row, or the context-menu key or Shift+F10 (lParam -1) on the selected row;
// the menu's command comes back to the owner as ID_TRANSFER_DISCONNECT.
LRESULT TransfersPane::contextMenu(Event& event) {
    HWND handle = list.getHandle();
    if (reinterpret_cast<HWND>(event.getWParam()) != handle) {
        return list.defaultProc(event); // the header's
    }
    // Screen coordinates are signed: on a monitor left of the primary one a low word of 0xFF9C
    // means -100, not 65436.
    POINT at{static_cast<short>(LOWORD(event.getLParam())),
             static_cast<short>(HIWORD(event.getLParam()))};
    int index = -1;
    if (event.getLParam() == -1) {
        index = selectedIndex();
        RECT bounds{};
        // The message reads the wanted part from left, then overwrites the rectangle.
        bounds.left = LVIR_BOUNDS;
        if (index < 0 ||
            SendMessageW(handle, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&bounds)) == 0) {
            return 0;
        }
        at = POINT{bounds.left + scaleToDpi(16, dpi), bounds.bottom};
        ClientToScreen(handle, &at);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = at;
        ScreenToClient(handle, &hit.pt);
        index = static_cast<int>(
            SendMessageW(handle, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (index < 0 || index >= static_cast<int>(rows.size())) {
            return 0;
        }
        // The clicked row is selected first, as disconnectSelected() acts on the selection and not
        // on the point clicked.
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(handle, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return 0;
    }
    const UINT grey = rows[static_cast<std::size_t>(index)].finished ? MF_GRAYED : 0;
    AppendMenuW(menu, MF_STRING | grey, ID_TRANSFER_DISCONNECT, L"Disconnect(&D)");
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                   owner.getHandle(), nullptr);
    // The command carries only its id, so the menu may go before the owner handles it.
    DestroyMenu(menu);
    return 0;
}

LRESULT TransfersPane::taskbarButtonCreated(Event&) {
    taskbar.buttonCreated();
    return 0;
}

// The text in grey; a selected row that the list does not show in the highlight's colours (it
// lacks the focus) keeps its selection's background, drawn here, since the list's own colours
// for it would be the ordinary text's.
void TransfersPane::greyRow(NMLVCUSTOMDRAW& draw) const {
    if ((draw.nmcd.uItemState & CDIS_SELECTED) != 0) {
        if (GetFocus() == list.getHandle()) {
            return;
        }
        // With this flag left set, the list would use its own selection colours instead of those
        // given here.
        draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        draw.clrTextBk = GetSysColor(COLOR_3DFACE);
    }
    draw.clrText = GetSysColor(COLOR_GRAYTEXT);
}

// Finished rows in grey; the progress column as a bar with its percent.
int TransfersPane::customDraw(Action& action) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(action.getEvent()->getLParam());
    const DWORD stage = draw->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) {
        // Without this answer the list sends no notices for the single items, and nothing below
        // would run.
        action.setResult(CDRF_NOTIFYITEMDRAW);
        return 0;
    }
    // Both bits must be there: the item's post-paint stage shares the item bit but not the
    // pre-paint one.
    if ((stage & CDDS_ITEMPREPAINT) != CDDS_ITEMPREPAINT) {
        action.setResult(CDRF_DODEFAULT);
        return 0;
    }
    const auto item = static_cast<int>(draw->nmcd.dwItemSpec);
    // While update() inserts an item, the list is briefly one ahead of rows.
    if (item < 0 || item >= static_cast<int>(rows.size())) {
        action.setResult(CDRF_DODEFAULT);
        return 0;
    }
    if (rows[static_cast<std::size_t>(item)].finished) {
        greyRow(*draw);
    }
    if ((stage & CDDS_SUBITEM) == 0) {
        // Asks for a notice per cell, which the progress column needs; CDRF_NEWFONT makes the list
        // take up changed colours.
        action.setResult(CDRF_NOTIFYSUBITEMDRAW | CDRF_NEWFONT);
        return 0;
    }
    if (draw->iSubItem != progressColumn) {
        action.setResult(CDRF_NEWFONT);
        return 0;
    }
    RECT cell{};
    // On the way in, top holds the subitem and left the part wanted; the answer replaces both.
    cell.top = progressColumn;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list.getHandle(), LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&cell));
    drawProgress(draw->nmcd.hdc, item, cell);
    action.setResult(CDRF_SKIPDEFAULT);
    return 0;
}

// The percent is written across the bar twice, each time clipped to one part of it, so that it
// reads on the filled part and on the empty one alike.
void TransfersPane::drawProgress(HDC dc, int item, const RECT& cell) {
    const ShownRow& row = rows[static_cast<std::size_t>(item)];
    FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
    const int inset = scaleToDpi(2, dpi);
    RECT bar{cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset};
    // Too small for a frame with something inside it: the cell stays blank, without its percent.
    if (bar.right - bar.left < 4 || bar.bottom - bar.top < 4) {
        return;
    }
    FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&bar, -1, -1);
    // An inner width of 84 at 50 percent splits 42 pixels from the left. At 0 or 100 one part has
    // no width and its text is clipped away.
    const LONG split = bar.left + MulDiv(bar.right - bar.left, row.percent, 100);
    const RECT filled{bar.left, bar.top, split, bar.bottom};
    const RECT empty{split, bar.top, bar.right, bar.bottom};
    FillRect(dc, &filled, GetSysColorBrush(row.finished ? COLOR_3DFACE : COLOR_HIGHLIGHT));
    const std::wstring& text = row.texts[progressColumn];
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = GetTextColor(dc);
    const struct {
        const RECT& part;
        int colour;
    } parts[] = {{filled, row.finished ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT},
                 {empty, row.finished ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT}};
    for (const auto& part : parts) {
        // Clipping only ever narrows, so without the restore the second part would be cut against
        // the first and show nothing.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, part.part.left, part.part.top, part.part.right, part.part.bottom);
        SetTextColor(dc, GetSysColor(part.colour));
        // The whole bar for both parts, so that the two halves of the text meet exactly.
        RECT room = bar;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        RestoreDC(dc, saved);
    }
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
}

} // namespace ZARN
