/*
 * Shows the program's version strings in a two-column list above an OK button. init creates the
 * window first, then the children inside it, and lays them out before fill puts in the rows. Sizes
 * are written for 96 dpi and scaled on use, so a change of resolution needs a new font and another
 * layout, which rescale does.
 */
#include "FileVersionDialog.h"

#include "core/Exception.h"
#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"

#include <commctrl.h>

#include <cstdio>

namespace ZARN {

FileVersionDialog::FileVersionDialog() = default;

FileVersionDialog::~FileVersionDialog() = default;

int FileVersionDialog::init(Composite* parent) {
    // 400 x 300 at 96 dpi, at the resolution of the parent's screen.
    const int dpi = parent != nullptr ? parent->getDpi() : getScreenDpi();
    Args args;
    args.set(Names::width, scaleToDpi(400, dpi))
        .set(Names::height, scaleToDpi(300, dpi))
        .set(Names::style, WS_THICKFRAME);
    // Comes before the children, which are created with this window as their parent. init answers
    // this result alone, whatever fill reports.
    int result = create(parent, "FileVersion", args);

    Args listArgs;
    listArgs.set(Names::exStyle, WS_EX_CLIENTEDGE).set(Names::style, LVS_REPORT);
    listView.create(this, "", listArgs);
    // clear drops the list's styles, so that the reused arguments don't pass them on to the
    // button.
    okButton.create(this, "OK",
                    listArgs.clear().set(Names::id, IDOK).set(Names::style, BS_DEFPUSHBUTTON));

    dialogFont.readSystemFont(getDpi());
    dialogFont.createFont(dialogFont.messageLogFont);
    okButton.setFont(&dialogFont);
    okButton.addCallback(Names::activateCallback, this, &FileVersionDialog::dismiss);
    // Needs both children, as size moves their windows.
    relayout();
    fill();
    return result;
}

bool FileVersionDialog::fill() {
    try {
        // Empties the list first, so that filling it again does not double the rows.
        SendMessageW(listView.getHandle(), LVM_DELETEALLITEMS, 0, 0);
        const char* const titles[] = {"Name", "Value"};
        listView.setColumns(titles, 2);
        setTitle(version.getFileName().getContents());
        const struct {
            const char* name;
            const String& value;
        } rows[] = {
            {"Comments", version.getComments()},
            {"CompanyName", version.getCompanyName()},
            {"FileDescription", version.getFileDescription()},
            {"FileVersion", version.getFileVersion()},
            {"InternalName", version.getInternalName()},
            {"LegalCopyRight", version.getLegalCopyright()},
            {"LegalTrademarks", version.getLegalTrademarks()},
            {"OriginalFilename", version.getOriginalFilename()},
            {"ProductName", version.getProductName()},
            {"ProductVersion", version.getProductVersion()},
            {"PrivateBuild", version.getPrivateBuild()},
            {"SpecialBuild", version.getSpecialBuild()},
        };
        int index = 0;
        for (const auto& row : rows) {
            // A version string without contents becomes an empty value, so its name keeps its row.
            const char* texts[] = {
                row.name, row.value.getContents() != nullptr ? row.value.getContents() : ""};
            listView.insertRow(index++, texts, 2);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void FileVersionDialog::setTitle(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    char caption[1024];
    // "server.exe" gives "server.exe - FileVersion". A longer text is cut at 1023 bytes, and the
    // suffix is the first part lost.
    std::snprintf(caption, sizeof caption, "%s - FileVersion", text);
    setWindowText(hwnd, caption);
}

void FileVersionDialog::rescale(int dpi) {
    PopupView::rescale(dpi);
    // Read for the new dpi before refont, which builds the font from messageLogFont.
    dialogFont.readSystemFont(dpi);
    refont(dialogFont, dialogFont.messageLogFont);
    relayout();
}

// Pixels at 96 dpi, at the dialog's resolution.
LRESULT FileVersionDialog::size(Event& event) {
    int w = LOWORD(event.getLParam());
    int h = HIWORD(event.getLParam());
    const int dpi = getDpi();
    auto px = [dpi](int pixels) { return scaleToDpi(pixels, dpi); };
    // For a client area of 400 x 300 at 96 dpi the list is 392 x 256 and ends at 260. The button
    // starts at 274, 70 from the right edge, and ends at 296. Both follow the window as it is
    // resized: the list grows, the button keeps its size and its distance from the corner.
    MoveWindow(listView.getHandle(), px(4), px(4), w - px(8), h - px(44), TRUE);
    MoveWindow(okButton.getHandle(), w - px(70), h - px(26), px(50), px(22), TRUE);
    return 0;
}

} // namespace ZARN
