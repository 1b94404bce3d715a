// The toolkit's texts are UTF-8 and reach the windows as their letters; what the windows hold
// comes back as UTF-8.
#include "ControlTest.h"

#include "gui/ApplicationView.h"
#include "gui/ComboBox.h"
#include "gui/Font.h"
#include "gui/IntegerField.h"
#include "gui/ListBox.h"
#include "gui/ListView.h"
#include "gui/PushButton.h"
#include "gui/RichText.h"
#include "gui/Static.h"
#include "gui/TextField.h"
#include "gui/WideText.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <cstdio>
#include <memory>
#include <richedit.h>
#include <string>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Names as a user has them: accented, Japanese, beyond the BMP, and plain ASCII.
const struct Name {
    // The bytes handed to the toolkit and expected back unchanged. The e after \xA9 is written
    // \x65 because a hex escape takes in every hex digit that follows it: \xA9e would be read as
    // one number.
    const char* utf8;
    // The same name in UTF-16, as the W functions see it. The sign beyond the BMP takes two units
    // here, D83D and DCC1, against four bytes in utf8.
    const wchar_t* letters;
} names[] = {
    {"Caf\xC3\xA9 Fotos \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"Caf\xE9 Fotos \x65E5\x672C\x8A9E"},
    {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.txt", L"cr\xE8me br\xFBl\xE9\x65.txt"},
    {"\xF0\x9F\x93\x81 \xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0",
     L"\xD83D\xDCC1 \x41F\x430\x43F\x43A\x430"},
    {"C:\\www", L"C:\\www"},
};

// getValue stores the address of a new[] array in text, and the caller must free it with delete[].
// A null answer becomes "(null)", because building a std::string from null is undefined.
std::string valueOf(View& view, const char* name) {
    char* text = nullptr;
    view.getValue(name, &text);
    std::string answer = text != nullptr ? text : "(null)";
    delete[] text;
    return answer;
}

// LB_GETTEXT and CB_GETLBTEXT both take the index in wParam and the buffer in lParam, so one
// helper serves both. Neither message is told the buffer's size: an item must fit in 255 units and
// the terminator.
std::wstring listItem(HWND list, UINT message, int index) {
    wchar_t text[256] = L"";
    SendMessageW(list, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring cellOf(HWND list, int item, int subItem) {
    wchar_t text[256] = L"";
    // LVM_GETITEMTEXTW takes the row from wParam and only the column, buffer and buffer size from
    // the structure, so iItem is not set.
    LVITEMW query{};
    query.iSubItem = subItem;
    query.pszText = text;
    query.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&query));
    return text;
}

} // namespace

TEST(UnicodeText, LabelsFieldsAndButtonsShowAndGiveBackTheLetters) {
    for (const Name& name : names) {
        ControlFrame frame;
        Args none;
        Static label;
        // The list is cleared before each create because a view can write entries such as its
        // class name into the list it gets, and one left by the label must not reach the button.
        ASSERT_EQ(label.create(frame.get(), name.utf8, none.clear()), 1);
        EXPECT_EQ(wideText(label.getHandle()), name.letters) << name.utf8;
        EXPECT_EQ(valueOf(label, Names::labelString), name.utf8);

        PushButton button;
        ASSERT_EQ(button.create(frame.get(), name.utf8, none.clear()), 1);
        EXPECT_EQ(wideText(button.getHandle()), name.letters) << name.utf8;

        Args args;
        args.set(Names::value, name.utf8);
        Text field(frame.get(), "", args);
        EXPECT_EQ(wideText(field.getHandle()), name.letters) << name.utf8;
        // The letters go in past the toolkit, so the value read next has to be converted from what
        // the window holds.
        SetWindowTextW(field.getHandle(), name.letters); // typed or pasted
        EXPECT_EQ(valueOf(field, Names::value), name.utf8);

        Args relabel;
        relabel.set(Names::labelString, name.utf8);
        label.setValues(relabel);
        EXPECT_EQ(wideText(label.getHandle()), name.letters) << name.utf8;
    }
}

// No width or height is given, so the label takes its size from its text. The accented e is two
// bytes but one letter, so measuring bytes as letters would give another width.
TEST(UnicodeText, ALabelIsFittedToItsLetters) {
    for (const Name& name : names) {
        ControlFrame frame;
        Args none;
        Static label;
        ASSERT_EQ(label.create(frame.get(), name.utf8, none), 1);
        const SIZE expected = labelSize(name.utf8, frame.view->getDefaultFont().getFont());
        const SIZE actual = windowSize(label.getHandle());
        EXPECT_EQ(actual.cx, expected.cx) << name.utf8;
        EXPECT_EQ(actual.cy, expected.cy) << name.utf8;
    }
}

TEST(UnicodeText, ListItemsAndCellsHoldTheLetters) {
    ControlFrame frame;
    // An items list is one string with a newline between items and none after the last, so four
    // names need three newlines. The same string must come back from both lists at the end.
    std::string all;
    for (const Name& name : names) {
        all += all.empty() ? "" : "\n";
        all += name.utf8;
    }
    Args listArgs;
    listArgs.set(Names::width, 100).set(Names::height, 100).set(Names::itemsList, all.c_str());
    ListBox list;
    ASSERT_EQ(list.create(frame.get(), "", listArgs), 1);
    Args comboArgs;
    comboArgs.set(Names::itemsList, all.c_str());
    ComboBox combo;
    ASSERT_EQ(combo.create(frame.get(), "", comboArgs), 1);
    Args viewArgs;
    viewArgs.set(Names::style, LVS_REPORT).set(Names::width, 300).set(Names::height, 200);
    ListView view;
    ASSERT_EQ(view.create(frame.get(), "", viewArgs), 1);
    const char* titles[] = {names[0].utf8, names[1].utf8};
    // The two columns are set before the rows, since the second text of a row belongs to the
    // second column.
    view.setColumns(titles, 2);
    // Serves as the index in all three controls, which holds only while they keep the items in the
    // order given.
    int row = 0;
    for (const Name& name : names) {
        const char* texts[] = {name.utf8, name.utf8};
        view.insertRow(row, texts, 2);
        EXPECT_EQ(listItem(list.getHandle(), LB_GETTEXT, row), name.letters) << name.utf8;
        EXPECT_EQ(listItem(combo.getHandle(), CB_GETLBTEXT, row), name.letters) << name.utf8;
        EXPECT_EQ(cellOf(view.getHandle(), row, 0), name.letters) << name.utf8;
        EXPECT_EQ(cellOf(view.getHandle(), row, 1), name.letters) << name.utf8;
        ++row;
    }
    EXPECT_EQ(valueOf(list, Names::itemsList), all);
    EXPECT_EQ(valueOf(combo, Names::itemsList), all);
    wchar_t title[64] = L"";
    LVCOLUMNW column{};
    // The control fills in only the fields the mask names; without LVCF_TEXT the title would stay
    // empty.
    column.mask = LVCF_TEXT;
    column.pszText = title;
    column.cchTextMax = 64;
    SendMessageW(view.getHandle(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(title, names[1].letters);
}

TEST(UnicodeText, EnterInAFieldHandsOnWhatWasTypedInUtf8) {
    for (const Name& name : names) {
        ControlFrame frame;
        Args args;
        args.set(Names::width, 200);
        TextField field;
        ASSERT_EQ(field.create(frame.get(), "", args), 1);
        TextRecorder typed;
        field.addCallback(Names::activateCallback, &typed, &TextRecorder::record);
        // One WM_CHAR goes out for each UTF-16 unit, so a letter beyond the BMP arrives as two
        // messages and the field has to join the halves.
        for (const wchar_t* key = name.letters; *key != L'\0'; ++key) {
            SendMessageW(field.getHandle(), WM_CHAR, *key, 1);
        }
        // Enter runs the activate callback, which must get the whole text once, in UTF-8, while
        // the field keeps its letters.
        SendMessageW(field.getHandle(), WM_CHAR, L'\r', 1);
        EXPECT_EQ(wideText(field.getHandle()), name.letters) << name.utf8;
        // An ASSERT, because the next check reads element 0, which does not exist if the callback
        // never ran.
        ASSERT_EQ(typed.texts.size(), 1u) << name.utf8;
        EXPECT_EQ(typed.texts[0], name.utf8);
    }
}

// Bytes that are no UTF-8 (a name from an old client, in the ANSI code page) show as the A
// functions showed them; the letters around them, on their line too, stay letters.
TEST(UnicodeText, TheLogViewShowsUtf8AsItsLettersAndOtherBytesInTheAnsiCodePage) {
    // The expected letters are worked out at run time, because a byte such as E9 stands for
    // different letters under different ANSI code pages. The length -1 converts the terminator
    // too, and the call answers 0 if the result does not fit in 32 units.
    auto inAnsi = [](const char* text) {
        wchar_t wide[32] = L"";
        EXPECT_GT(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 32), 0);
        return std::wstring(wide);
    };
    // In the third case E9 announces a three-byte letter, but a carriage return follows, so that
    // byte falls to the code page while the lines around it decode as UTF-8. E6 97 at the end
    // lacks its third byte; 80 cannot start a letter and FF never occurs in UTF-8.
    const struct {
        const char* what;
        const char* appended;
        std::wstring shown;
    } cases[] = {
        {"one UTF-8 line", "GET /cr\xC3\xA8me.txt\r\n", L"GET /cr\xE8me.txt\r\n"},
        {"a Japanese line", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt\r\n",
         L"\x65E5\x672C\x8A9E.txt\r\n"},
        {"an ANSI line between two UTF-8 lines", "\xC3\xA9\r\ncaf\xE9\r\n\xE6\x97\xA5\r\n",
         L"\xE9\r\n" + inAnsi("caf\xE9\r\n") + L"\x65E5\r\n"},
        {"a cut sequence at the end", "ab\xE6\x97", inAnsi("ab\xE6\x97")},
        {"a Latin-1 name below a UTF-8 root on one line",
         "Failed to open file: C:\\Caf\xC3\xA9 \xE6\x97\xA5\\caf\xE9.txt\r\n",
         L"Failed to open file: C:\\Caf\xE9 \x65E5\\" + inAnsi("caf\xE9.txt\r\n")},
        {"bytes no UTF-8 starts with between letters", "\xC3\xA9\x80\xFF\xC3\xA9",
         L"\xE9" + inAnsi("\x80\xFF") + L"\xE9"},
    };
    for (const auto& c : cases) {
        ControlFrame frame;
        Args args;
        args.set(Names::width, 300).set(Names::height, 100);
        ScrolledRichText log(frame.get(), "", args);
        log.appendText(c.appended);
        EXPECT_EQ(wideText(log.getHandle()), c.shown) << c.what;
    }
}

// Called by EnumThreadWindows for each window of the thread. #32770 is the system's class for
// dialog boxes; the posted message is the one a click on OK sends. TRUE keeps the enumeration
// going.
BOOL CALLBACK closeDialog(HWND window, LPARAM) {
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770") {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return TRUE;
}

// Reads the box the test thread shows, from a second thread, and presses its OK button. A box
// not found by its caption in time is closed all the same, so the test ends.
struct BoxReader {
    std::wstring caption;
    std::wstring text;
    bool found = false;
    // Set by the thread that constructs the reader, so the reader must be made on the thread that
    // shows the box and not inside the closing thread.
    DWORD shower = GetCurrentThreadId();

    // find waits up to about 5 seconds (500 tries of 10 ms). If it fails, dialogs of the showing
    // thread are closed by class for another 100 rounds of 50 ms. found stays false then, so the
    // test still reports the failure.
    void readAndClose() {
        find();
        for (int tries = 0; tries < 100 && !found; ++tries) {
            EnumThreadWindows(shower, closeDialog, 0);
            Sleep(50);
        }
    }

    void find() {
        for (int tries = 0; tries < 500 && !found; ++tries) {
            // Visible only once the box has its texts.
            HWND box = FindWindowW(L"#32770", caption.c_str());
            if (box == nullptr || !IsWindowVisible(box)) {
                Sleep(10);
                continue;
            }
            // Ends both this loop and the one in readAndClose. The members are plain because the
            // test reads them only after joining the thread.
            found = true;
            for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t className[16] = L"";
                GetClassNameW(child, className, 16);
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                // The box's icon is a Static control too, so its style rules it out, and controls
                // without text are skipped. The OK button has another class.
                if (std::wstring(className) == L"Static" && (style & SS_TYPEMASK) != SS_ICON &&
                    GetWindowTextLengthW(child) > 0) {
                    text = wideText(child);
                }
            }
            // Posted only after the texts are read, since OK destroys the box. Posting does not
            // wait for the other thread.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
};

TEST(UnicodeText, AMessageBoxShowsItsCaptionAndTextAsLetters) {
    // Kept so that the pointer can be put back after the inner block has destroyed the frame;
    // later tests then find the application view they had before.
    Composite* const previous = Application::applicationView;
    {
        Args args;
        frameArgs(args);
        ApplicationView frame(application, "frame", args);
        for (const Name& name : names) {
            const std::string caption = std::string("Error ") + name.utf8;
            BoxReader reader;
            reader.caption = std::wstring(L"Error ") + name.letters;
            // Started before showMessage, which does not return until the box is closed. The
            // reader is captured by reference and outlives the thread because of the join below.
            std::thread closer([&reader] { reader.readAndClose(); });
            frame.showMessage(caption.c_str(), name.utf8, MB_OK);
            closer.join();
            EXPECT_TRUE(reader.found) << name.utf8;
            EXPECT_EQ(reader.text, name.letters) << name.utf8;
        }
    }
    Application::applicationView = previous;
}

TEST(UnicodeText, ALetterCutByABoundedFormatIsDroppedFromAUtf8Text) {
    const struct {
        const char* what;
        const char* whole;
        // Counts the terminator: with size 4, three bytes are kept, here "ab" and E6, the first
        // byte of a three-byte letter, which must then go.
        int size; // of the format's buffer
        const char* kept;
    } cases[] = {
        {"cut after one of three bytes", "ab\xE6\x97\xA5", 4, "ab"},
        {"cut after two of three bytes", "ab\xE6\x97\xA5", 5, "ab"},
        {"cut after three of four bytes", "a\xF0\x9F\x93\x81", 5, "a"},
        {"cut after a whole letter", "ab\xE6\x97\xA5\xE6\x9C\xAC", 6, "ab\xE6\x97\xA5"},
        {"cut within the first letter", "\xE6\x97\xA5", 3, ""},
        {"not cut", "ab\xE6\x97\xA5", 16, "ab\xE6\x97\xA5"},
        {"cut ASCII", "PORT: 8080", 8, "PORT: 8"},
        {"ANSI, cut after a byte that would lead UTF-8", "caf\xE9s", 5, "caf\xE9"},
    };
    for (const auto& c : cases) {
        char text[32] = "";
        std::snprintf(text, static_cast<size_t>(c.size), "%s", c.whole);
        // The whole text is needed to tell the cases apart: "caf\xE9" could end in a cut UTF-8
        // letter, but the whole "caf\xE9s" is no UTF-8, so the byte is a letter of its own and
        // stays.
        dropCutLetter(text, c.whole);
        EXPECT_STREQ(text, c.kept) << c.what;
    }
}
