#include "LogView.h"

#include "gui/Args.h"
#include "gui/Composite.h"
#include "gui/Dpi.h"
#include "gui/Event.h"
#include "gui/ResourceNames.h"
#include "system/LogFile.h"

#include <richedit.h>

#include <cstring>

namespace ZARN {

namespace {

// The characters of the view as its positions count them (a line end is one).
LRESULT characterCount(HWND view) {
    GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return SendMessageW(view, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0);
}

} // namespace

LogView::LogView(Composite& owner)
    : window(owner), font(Args().set(Names::height, fontHeight(owner.getDpi()))),
      guiThread(GetCurrentThreadId()) {
    Args none;
    view = std::make_unique<ScrolledRichText>(&window, "", none);
    view->setFont(&font);
    SendMessageW(view->getHandle(), EM_EXLIMITTEXT, 0, logLimit);
    // Read-only, but white as an editable view: some rich edits grey a read-only one.
    SendMessageW(view->getHandle(), EM_SETREADONLY, TRUE, 0);
    SendMessageW(view->getHandle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
    window.addEventHandler(logArrived, this, &LogView::flush);
    window.addEventHandler(WM_TIMER, this, &LogView::timer);
}

LogView::~LogView() = default;

void LogView::append(const char* text) {
    if (text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    sink.append(text, length);
    if (GetCurrentThreadId() == guiThread) {
        const OwnRecord record = std::move(ownRecord);
        ownRecord = OwnRecord();
        showBatch(record.before);
        appendToView(text, length);
        if (!record.notice.empty()) {
            appendToView(record.notice.c_str(), record.notice.size());
        }
    }
}

// Under the sink's lock: the file holds the records in the order the view shows them. A
// record of the GUI thread is shown by append itself, after what was queued before it.
void LogView::write(const char* text, std::size_t length) {
    std::lock_guard<std::mutex> guard(queueLock);
    if (GetCurrentThreadId() == guiThread) {
        ownRecord.before = collectPending();
        ownRecord.notice.clear();
        return;
    }
    enqueue(std::string(text, length));
}

void LogView::writeNotice(const std::string& notice) {
    std::lock_guard<std::mutex> guard(queueLock);
    if (GetCurrentThreadId() == guiThread) {
        ownRecord.notice = notice;
        return;
    }
    enqueue(notice);
}

void LogView::enqueue(std::string text) {
    pendingLength += text.size();
    pending.push_back(std::move(text));
    // More than the view holds would only be emptied away again: the oldest texts go first, so
    // the queue stays bounded however fast the clients come, and no worker ever waits.
    while (pendingLength > static_cast<std::size_t>(logLimit) && pending.size() > 1) {
        pendingLength -= pending.front().size();
        pending.pop_front();
    }
    if (!flushPosted) {
        flushPosted = PostMessageW(window.getHandle(), logArrived, 0, 0) != 0;
    }
}

void LogView::setFile(const std::string& path) {
    filePath = path;
    sink.setFile(path.empty() ? nullptr : std::make_unique<LogFile>(path));
}

void LogView::closeFile() {
    sink.setFile(nullptr);
}

void LogView::flushFile() {
    sink.flushFile();
}

// After an append that cost t milliseconds the next one waits until t milliseconds have
// passed, so that menu commands, input and painting still come through while clients flood the
// server. Until then the texts stay queued and no further message is posted.
LRESULT LogView::flush(Event&) {
    const DWORD rested = GetTickCount() - lastFlushEnd;
    if (rested < lastFlushCost &&
        SetTimer(window.getHandle(), logTimer, lastFlushCost - rested, nullptr) != 0) {
        return 0;
    }
    takePending();
    return 0;
}

LRESULT LogView::timer(Event& event) {
    if (event.getWParam() != logTimer) {
        return window.defaultProc(event);
    }
    KillTimer(window.getHandle(), logTimer);
    takePending();
    return 0;
}

// In one piece: an append costs the rich edit about the same for one line as for many.
void LogView::takePending() {
    std::string batch;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        batch = collectPending();
    }
    showBatch(batch);
}

void LogView::clear() {
    takePending();
    emptyView();
}

std::string LogView::collectPending() {
    std::string batch;
    batch.reserve(pendingLength);
    for (const std::string& text : pending) {
        batch += text;
    }
    pending.clear();
    pendingLength = 0;
    flushPosted = false;
    return batch;
}

void LogView::showBatch(const std::string& batch) {
    if (!batch.empty()) {
        const DWORD start = GetTickCount();
        appendToView(batch.c_str(), batch.size());
        lastFlushEnd = GetTickCount();
        lastFlushCost = lastFlushEnd - start;
    }
}

// The view is emptied, not trimmed, when it is full: also before a text that would no longer
// fit, which the control would otherwise cut. Of a text longer than the view holds, only the
// lines at its end that fit are shown.
void LogView::appendToView(const char* text, std::size_t length) {
    if (length > static_cast<std::size_t>(logLimit)) {
        const char* tail = text + (length - logLimit);
        const char* lineStart = std::strchr(tail, '\n');
        text = lineStart != nullptr && lineStart[1] != '\0' ? lineStart + 1 : tail;
        length = std::strlen(text);
    }
    HWND handle = view->getHandle();
    LRESULT current = SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0);
    if (current >= logLimit || current + static_cast<LRESULT>(length) > logLimit) {
        emptyView();
    }
    view->appendText(text);
    SendMessageW(handle, EM_SCROLLCARET, 0, 0);
}

// From the end, a piece at a time: the same as setting the empty text, but some rich edit
// controls (Wine's among them) take time that grows with the square of the text to delete it in
// one piece, several seconds for a full log; from the end each piece is cheap.
void LogView::emptyView() {
    constexpr LRESULT piece = 16384;
    HWND handle = view->getHandle();
    LRESULT length = characterCount(handle);
    while (length > 0) {
        const LRESULT from = length > piece ? length - piece : 0;
        SendMessageW(handle, EM_SETSEL, static_cast<WPARAM>(from), length);
        SendMessageW(handle, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        const LRESULT left = characterCount(handle);
        if (left >= length) {
            break; // the control deleted nothing: let it empty itself
        }
        length = left;
    }
    if (length > 0) {
        SetWindowTextW(handle, L"");
    }
}

void LogView::rescale(int dpi) {
    LOGFONTW description = font.getLogFont();
    description.lfHeight = fontHeight(dpi);
    window.refont(font, description);
}

LONG LogView::fontHeight(int dpi) {
    return -scaleToDpi(12, dpi);
}

} // namespace ZARN
