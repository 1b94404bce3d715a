#pragma once
#include "core/Object.h"
#include "gui/Font.h"
#include "gui/RichText.h"
#include "server/LogSink.h"

#include <windows.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace ZARN {

class Composite;
class Event;

// The main window's log: a read-only rich text view that shows the records and the log file
// that keeps them (LogSink), in the same order, the records the view drops when it cannot keep
// up included. Records from other threads are queued and posted to the window, so that no
// worker ever waits for the GUI thread; the view takes them in batches and at most about half
// of the GUI thread's time. append is safe from any thread, the rest is for the GUI thread.
class LogView : public Object, private LogOutput {
public:
    // The most characters the view holds; it is emptied when a record would not fit.
    static constexpr int logLimit = 102400;

    // Creates the view as a child of window, which must outlive it and passes it its posted
    // message and its timer.
    explicit LogView(Composite& window);
    ~LogView() override;
    LogView(const LogView&) = delete;
    LogView& operator=(const LogView&) = delete;

    ScrolledRichText& getView() { return *view; }
    // Texts carry their own "\r\n".
    void append(const char* text);
    // Shows what the other threads have queued, in one piece.
    void takePending();
    // Shows what is queued (it belongs before the clear), then empties the view.
    void clear();
    // The log file from now on (the one before flushed and closed); empty: none.
    void setFile(const std::string& path);
    const std::string& getFilePath() const { return filePath; }
    void closeFile();
    // Puts what was written on the disk.
    void flushFile();
    // The font made again for dpi.
    void rescale(int dpi);

private:
    static constexpr UINT logArrived = WM_APP + 1;
    static constexpr UINT_PTR logTimer = 1;
    // What a record given on the GUI thread shows with it: the queue before it, the notice.
    struct OwnRecord {
        std::string before;
        std::string notice;
    };

    void write(const char* text, std::size_t length) override;
    void writeNotice(const std::string& notice) override;
    LRESULT flush(Event& event);
    LRESULT timer(Event& event);
    // With queueLock held: queues a text of a server thread, the oldest going past logLimit.
    void enqueue(std::string text);
    // With queueLock held: the queue as one text; the queue is emptied.
    std::string collectPending();
    void showBatch(const std::string& batch);
    void appendToView(const char* text, std::size_t length);
    void emptyView();
    // 12 pixels high at 96 dpi.
    static LONG fontHeight(int dpi);

    Composite& window;
    Font font;
    std::unique_ptr<ScrolledRichText> view;
    const DWORD guiThread;
    std::string filePath;
    OwnRecord ownRecord; // GUI thread
    std::mutex queueLock;
    std::deque<std::string> pending;
    std::size_t pendingLength = 0;
    bool flushPosted = false;
    // When the last batch's append ended and what it cost, in milliseconds (GUI thread).
    DWORD lastFlushEnd = 0;
    DWORD lastFlushCost = 0;
    LogSink sink{*this}; // last: gone first, so no record reaches the parts above after them
};

} // namespace ZARN
