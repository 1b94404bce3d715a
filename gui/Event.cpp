/*
 * Decodes the sender, control id and notification code of a message, from the NMHDR behind lParam
 * for WM_NOTIFY and from the packed words of wParam and from lParam otherwise.
 */
#include "gui/Event.h"

namespace ZARN {

const NMHDR* Event::header() const {
    return message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
}

HWND Event::getChildWindow() const {
    if (message == WM_NOTIFY) {
        return header() == nullptr ? nullptr : header()->hwndFrom;
    }
    return reinterpret_cast<HWND>(lParam);
}

int Event::getChildId() const {
    if (message == WM_NOTIFY) {
        return header() == nullptr ? 0 : static_cast<int>(header()->idFrom);
    }
    return LOWORD(wParam);
}

int Event::getNotification() const {
    if (message == WM_NOTIFY) {
        return header() == nullptr ? 0 : static_cast<int>(header()->code);
    }
    return HIWORD(wParam);
}

} // namespace ZARN
