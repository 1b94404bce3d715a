#include "FileVersionDialog.h"

#include "core/Exception.h"
#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <commctrl.h>

#include <cstdio>

namespace ZARN {

FileVersionDialog::FileVersionDialog() = default;

FileVersionDialog::~FileVersionDialog() = default;

int FileVersionDialog::init(Composite* parent) {
    Args args;
    args.set(Names::width, 400).set(Names::height, 300).set(Names::style, WS_THICKFRAME);
    int result = create(parent, "FileVersion", args);

    Args listArgs;
    listArgs.set(Names::exStyle, WS_EX_CLIENTEDGE).set(Names::style, LVS_REPORT);
    listView.create(this, "", listArgs);
    okButton.create(this, "OK", listArgs.clear());

    dialogFont.createFont(dialogFont.messageLogFont);
    SendMessageA(okButton.getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont.getFont()),
                 TRUE);
    okButton.addCallback(Names::activateCallback, this, &FileVersionDialog::dismiss);
    relayout();
    fill();
    return result;
}

bool FileVersionDialog::fill() {
    try {
        SendMessageA(listView.getHandle(), LVM_DELETEALLITEMS, 0, 0);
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
    std::snprintf(caption, sizeof caption, "%s - FileVersion", text);
    SetWindowTextA(hwnd, caption);
}

LRESULT FileVersionDialog::size(Event& event) {
    int w = LOWORD(event.getLParam());
    int h = HIWORD(event.getLParam());
    MoveWindow(listView.getHandle(), 4, 4, w - 8, h - 44, TRUE);
    MoveWindow(okButton.getHandle(), w - 70, h - 26, 50, 22, TRUE);
    return 0;
}

} // namespace ZARN
