/*
 * Pairs argument names with window style bits, for View::setStyleFlags to set or clear and
 * View::getStyleFlags to read. Callers pass the row count beside the table, so a new row changes
 * the size here, in the header and at the callers.
 */
#include "gui/StyleFlag.h"

#include "gui/ResourceNames.h"

#include <windows.h>

namespace ZARN {

// Constant-initialised (addresses and numbers only), so they are ready before any code runs.
const StyleFlag scrollBarStyleFlags[2] = {
    {Names::horizScrollBar, WS_HSCROLL},
    {Names::vertScrollBar, WS_VSCROLL},
};

// A row holds one bit and no amount, so borderWidth can only stand for the presence of WS_BORDER.
const StyleFlag primitiveStyleFlags[4] = {
    {Names::group, WS_GROUP},
    {Names::disabled, WS_DISABLED},
    {Names::tabStop, WS_TABSTOP},
    {Names::borderWidth, WS_BORDER},
};

const StyleFlag editStyleFlags[7] = {
    {Names::lowerCase, ES_LOWERCASE}, {Names::multiLine, ES_MULTILINE},
    {Names::noHideSel, ES_NOHIDESEL}, {Names::oemConvert, ES_OEMCONVERT},
    {Names::password, ES_PASSWORD},   {Names::readOnly, ES_READONLY},
    {Names::upperCase, ES_UPPERCASE},
};

const StyleFlag listBoxStyleFlags[7] = {
    {Names::disableNoScroll, LBS_DISABLENOSCROLL},
    {Names::extendedSel, LBS_EXTENDEDSEL},
    {Names::multiColumn, LBS_MULTICOLUMN},
    {Names::multipleSel, LBS_MULTIPLESEL},
    {Names::sortItems, LBS_SORT},
    {Names::useTabStops, LBS_USETABSTOPS},
    {Names::wantKeyboardInput, LBS_WANTKEYBOARDINPUT},
};

// Some names recur from the list box table with other bits: sortItems is CBS_SORT here and
// LBS_SORT there, so each control class needs its own table.
const StyleFlag comboBoxStyleFlags[3] = {
    {Names::sortItems, CBS_SORT},
    {Names::disableNoScroll, CBS_DISABLENOSCROLL},
    {Names::oemConvert, CBS_OEMCONVERT},
};

} // namespace ZARN
