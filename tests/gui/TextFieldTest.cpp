/*
 * Types into the text controls character by character and checks what they keep, which callbacks
 * they make and how they report their contents. TextField filters by its data type and
 * IntegerField takes digits alone; both treat Enter as a signal that hands the current text to a
 * callback and never as input. Text set through the window goes round this filter, which the
 * number tests use to present values that cannot be typed. The last tests cover the general text
 * view with its value entry and its append methods.
 */
#include "ControlTest.h"

#include "gui/IntegerField.h"
#include "gui/TextField.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Types each character as the keyboard would after translation: one WM_CHAR each.
void type(HWND window, const std::string& keys) {
    for (char key : keys) {
        // A plain char may be signed, and a character above 127 would then be widened to a huge
        // wParam instead of its code.
        SendMessageA(window, WM_CHAR, static_cast<unsigned char>(key), 1);
    }
}

std::string repeated(char c, int n) {
    return std::string(static_cast<size_t>(n), c);
}

// A field whose "dataType" entry is absent when dataType is negative.
std::unique_ptr<TextField> makeField(Composite* parent, int dataType) {
    auto field = std::make_unique<TextField>();
    Args args;
    if (dataType >= 0) {
        args.set(Names::dataType, dataType);
    }
    // A helper that returns a value cannot use ASSERT, so a failed creation is reported here and
    // the test goes on.
    EXPECT_EQ(field->create(parent, "", args), 1);
    return field;
}

} // namespace

TEST(TextField, TypingFollowsTheDataType) {
    struct Case {
        const char* what;
        int dataType; // -1: no "dataType" entry
        std::string keys;
        // Backspace comes through the same filter as the digits. Of "123456\b7" the first six fill
        // the field, the backspace removes the 6, and the 7 fits again, giving "123457". A limit
        // that dropped every character at six would drop the backspace as well and leave "123456".
        std::string text;
    } cases[] = {
        {"digits: six at most", 1, "1234567", "123456"},
        {"digits: letters dropped", 1, "1a2b-3", "123"},
        {"digits: backspace works", 1, "12\b3", "13"},
        {"digits: a full field takes backspace", 1, "123456\b7", "123457"},
        {"binary: one character", 2, "10", "1"},
        {"binary: other digits dropped", 2, "2", ""},
        {"binary: backspace then 0", 2, "1\b0", "0"},
        {"any text", -1, "Ab -?9", "Ab -?9"},
        {"any text: 256 at most", -1, repeated('x', 300), repeated('x', 256)},
        {"an unknown type is any text", 7, "a1", "a1"},
        {"Enter never reaches the control", 0, "a\rb", "ab"},
    };
    for (const Case& c : cases) {
        ControlFrame frame;
        auto field = makeField(frame.get(), c.dataType);
        type(field->getHandle(), c.keys);
        EXPECT_EQ(windowText(field->getHandle()), c.text) << c.what;
    }
}

TEST(TextField, EnterCallsTheNewestActivateCallbackWithTheText) {
    ControlFrame frame;
    auto field = makeField(frame.get(), -1);
    type(field->getHandle(), "\r"); // no callback yet: nothing to see
    EXPECT_EQ(windowText(field->getHandle()), "");

    TextRecorder first, second;
    Recorder changed;
    field->addCallback(Names::activateCallback, &first, &TextRecorder::record);
    field->addCallback(Names::activateCallback, &second, &TextRecorder::record, 5);
    // Not kept by the field, nor registered with the parent.
    field->addCallback(Names::changeCallback, &changed, &Recorder::record);
    type(field->getHandle(), "C:\\www\r");
    EXPECT_TRUE(first.texts.empty());
    // The field holds one activate callback, so the second addCallback has replaced the first. It
    // is handed the text without the "\r", because Enter is not put into the control.
    ASSERT_EQ(second.texts.size(), 1u);
    EXPECT_EQ(second.texts[0], "C:\\www");
    // The typing above did change the text, so a change callback registered with the parent would
    // have been reached.
    EXPECT_TRUE(changed.calls.empty());
    EXPECT_EQ(windowText(field->getHandle()), "C:\\www");
}

TEST(TextField, TheKeyInCallbackSeesEveryCharacterAlsoDroppedOnes) {
    ControlFrame frame;
    auto field = makeField(frame.get(), 1);
    Recorder keys;
    field->addCallback(Names::keyInCallback, &keys, &Recorder::record, 9);
    type(field->getHandle(), "1x\r");
    // Type 1 drops the x and Enter is never inserted, yet both are reported along with the 1. The
    // callback must therefore run before the filter decides.
    ASSERT_EQ(keys.calls.size(), 3u);
    EXPECT_EQ(keys.calls[1].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(keys.calls[1].data, 9);
    EXPECT_EQ(keys.calls[2].wParam, static_cast<WPARAM>('\r'));
    EXPECT_EQ(windowText(field->getHandle()), "1");
}

TEST(TextField, DataTypeIsReadBackAndSetLater) {
    ControlFrame frame;
    auto field = makeField(frame.get(), 2);
    int dataType = -1;
    field->getValue(Names::dataType, &dataType);
    EXPECT_EQ(dataType, 2);
    Args args;
    args.set(Names::dataType, 0);
    // The new type has to apply to the next key. Under type 2 the field would hold one character
    // at most, so "abc" could not appear.
    field->setValues(args);
    type(field->getHandle(), "abc");
    EXPECT_EQ(windowText(field->getHandle()), "abc");
}

TEST(TextField, GetSizeKeepsTheWidthAndTakesOneLineOfItsFont) {
    ControlFrame frame;
    Args args;
    args.set(Names::x, 3).set(Names::y, 4).set(Names::width, 150).set(Names::height, 60);
    TextField field;
    ASSERT_EQ(field.create(frame.get(), "", args), 1);
    const SIZE letter = labelSize("", frame.get()->getDefaultFont().getFont());
    const Dimension size = field.getSize();
    EXPECT_EQ(size.width, 150);
    // The height follows from the font and not from the 60 asked for: it is 2 less than labelSize
    // gives for an empty text, so 23 would become 21. The width of 150 is kept as given.
    EXPECT_EQ(size.height, letter.cy - 10 + 8);
    // The window itself must have that height too, so the 60 from the args has not survived there
    // either.
    EXPECT_EQ(windowSize(field.getHandle()).cy, size.height);
}

TEST(IntegerField, TakesDigitsAndBackspaceOnlyUpToThirty) {
    struct Case {
        const char* what;
        std::string keys;
        // Characters are dropped one at a time and do not end the input: of "-1a2 " the minus, the
        // letter and the space go, and "12" is left. Thirty digits are far more than an int holds,
        // so getInteger has to cope with numbers out of range.
        std::string text;
    } cases[] = {
        {"digits", "8080", "8080"},
        {"no minus sign, no letters", "-1a2 ", "12"},
        {"backspace", "12\b3", "13"},
        {"thirty digits at most", repeated('9', 31), repeated('9', 30)},
        {"Enter never reaches the control", "1\r2", "12"},
    };
    for (const Case& c : cases) {
        ControlFrame frame;
        Args args;
        IntegerField field;
        ASSERT_EQ(field.create(frame.get(), "", args), 1);
        type(field.getHandle(), c.keys);
        EXPECT_EQ(windowText(field.getHandle()), c.text) << c.what;
    }
}

TEST(IntegerField, EnterCallsItsOneCallbackWhateverItsName) {
    ControlFrame frame;
    Args args;
    IntegerField field;
    ASSERT_EQ(field.create(frame.get(), "", args), 1);
    TextRecorder older, newer;
    field.addCallback(Names::activateCallback, &older, &TextRecorder::record);
    // Unlike TextField, this field does not look at the name: the second call takes the single
    // place although it names a change callback, and Enter then calls it.
    field.addCallback(Names::changeCallback, &newer, &TextRecorder::record);
    type(field.getHandle(), "80\r");
    EXPECT_TRUE(older.texts.empty());
    ASSERT_EQ(newer.texts.size(), 1u);
    EXPECT_EQ(newer.texts[0], "80");
}

TEST(IntegerField, GetIntegerReadsASignedDecimalNumber) {
    struct Case {
        // Leading blanks are skipped and one sign is accepted; reading then stops at the first
        // character that is no digit. "12abc" gives 12, while "abc" and the empty text have no
        // digits and give 0.
        const char* text;
        int value;
    } cases[] = {
        {"0080", 80},
        {"", 0},
        {"  42", 42},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"2147483647", INT_MAX},
        // Beyond the range: the nearest end, not a wrapped number.
        {"999999999999999999999999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    ControlFrame frame;
    Args args;
    IntegerField field;
    ASSERT_EQ(field.create(frame.get(), "", args), 1);
    for (const Case& c : cases) {
        // Setting the text directly avoids the typing filter, which would have removed the signs,
        // blanks and letters.
        SetWindowTextA(field.getHandle(), c.text);
        EXPECT_EQ(field.getInteger(), c.value) << '"' << c.text << '"';
    }
    field.setInteger(-5);
    EXPECT_EQ(windowText(field.getHandle()), "-5");
    EXPECT_EQ(field.getInteger(), -5);
}

TEST(Text, ValueSetsAndAnswersTheText) {
    ControlFrame frame;
    Args args;
    // The value entry supplies the window text, so "initial" appears and not the name passed to
    // the constructor.
    args.set(Names::value, "initial").set(Names::readOnly, 1);
    Text text(frame.get(), "name", args);
    EXPECT_EQ(windowText(text.getHandle()), "initial");
    int readOnly = 0;
    text.getValue(Names::readOnly, &readOnly);
    EXPECT_EQ(readOnly, 1);

    SetWindowTextA(text.getHandle(), "");
    // getValue allocates the string and the caller owns it, hence the delete[] below. An empty
    // text is answered with an empty string and not with null, so callers must free it in that
    // case too.
    char* value = nullptr;
    text.getValue(Names::value, &value);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    delete[] value;
}

TEST(Text, AppendsAtTheEndWithTheCaretAfterIt) {
    ControlFrame frame;
    Args args;
    args.set(Names::multiLine, 1)
        .set(Names::value, "first")
        .set(Names::width, 200)
        .set(Names::height, 100);
    Text text;
    ASSERT_EQ(text.create(frame.get(), "", args), 1);
    // This selects the "ir" of "first". An append that inserted at the selection would replace
    // these letters.
    SendMessageA(text.getHandle(), EM_SETSEL, 1, 3);
    EXPECT_NE(GetWindowLongA(text.getHandle(), GWL_STYLE) & ES_MULTILINE, 0);
    text.appendLine("second");
    text.appendText("third");
    text.appendFormat(" %d%s", 4, "th");
    // appendLine puts the line end after its text and none before it, so "second" continues the
    // first line and "third" starts the next.
    EXPECT_EQ(windowText(text.getHandle()), "firstsecond\r\nthird 4th");
    DWORD start = 0, end = 0;
    SendMessageA(text.getHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // An edit control counts the line end as two characters, unlike the rich edit, so the length
    // 11 + 2 + 9 = 22 can be compared with its positions directly. Equal start and end mean a
    // caret without a selection.
    const DWORD length = static_cast<DWORD>(GetWindowTextLengthA(text.getHandle()));
    EXPECT_EQ(start, length);
    EXPECT_EQ(end, length);

    // A formatted text beyond 1023 characters is cut there.
    SetWindowTextA(text.getHandle(), "");
    text.appendFormat("%s", repeated('y', 2000).c_str());
    // The text was emptied just before, so this is the length of the one append, cut down from
    // 2000.
    EXPECT_EQ(GetWindowTextLengthA(text.getHandle()), 1023);
}
