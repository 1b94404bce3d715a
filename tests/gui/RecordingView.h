/*
 * Logs chosen messages for tests: the constructor installs one shared handler for the listed
 * message numbers, the handler appends to the log and returns a configurable answer, and the
 * queries search the log in order of arrival.
 */
#pragma once
#include "gui/View.h"

#include <initializer_list>
#include <vector>

namespace ZARN::test {

// A view that records the messages it has handlers for.
class RecordingView : public View {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    RecordingView(Composite* parent, const char* name, Args& args,
                  std::initializer_list<UINT> recorded = {WM_KEYDOWN, WM_COMMAND, WM_USER})
        : View(parent, name, args) {
        for (UINT message : recorded) {
            addEventHandler(message, this, &RecordingView::record);
        }
    }

    LRESULT record(Event& event) {
        messages.push_back({event.getMessage(), event.getWParam(), event.getLParam()});
        // This becomes the handler's result, so a test sets it before sending the message whose
        // reply matters.
        return answer;
    }

    int count(UINT message) const {
        int n = 0;
        for (const Message& m : messages) {
            n += m.message == message ? 1 : 0;
        }
        return n;
    }

    // Gives null when no such message was logged. The pointer leads into the vector, so it must
    // not be used after another message is recorded, which may move the elements.
    const Message* first(UINT message) const {
        for (const Message& m : messages) {
            if (m.message == message) {
                return &m;
            }
        }
        return nullptr;
    }

    std::vector<Message> messages;
    LRESULT answer = 0;
};

} // namespace ZARN::test
