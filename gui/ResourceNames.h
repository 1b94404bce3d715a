/*
 * Declares one character array for each entry of a single macro list; gui/ResourceNames.cpp
 * expands the same list to define them, so declarations and definitions stay in step. Code passes
 * these arrays as names and compares them with ==, as TextField::addCallback and View::getValues
 * do, which works because each array has one address in the whole program. The callback and
 * style-flag tables store the same addresses, so View::getCallbackName can answer a name straight
 * from a table row. A new name needs an entry in the list and no other change here.
 */
#pragma once

// The names of the argument lists and of the callbacks. Each name is one program-wide constant;
// the toolkit compares their addresses, never their texts, so a name must always be spelt
// through its constant (Names::width), never as a string literal.

// Every name, once: X(name) for each, in the vocabulary's published order.
// clang-format off
#define ZARN_RESOURCE_NAMES(X)                                                                     \
    X(accessMode) X(acceleratorName) X(acceptFiles) X(activateCallback) X(alignment)               \
    X(applyCallback) X(armCallback) X(background) X(beginEditCallback) X(bitmap) X(borderWidth)    \
    X(browseSelectionCallback) X(cancelCallback) X(charSet) X(childId) X(className) X(classStyle)  \
    X(clipPrecision) X(clsExtra) X(column) X(cursor) X(customFilter) X(dataType) X(dc)             \
    X(defaultActionCallback) X(dialogUnit) X(dialogTitle) X(directory) X(direction)                \
    X(disableNoScroll) X(disabled) X(dragBeginCallback) X(dragFinishedCallback)                    \
    X(endEditCallback) X(escapement) X(exposeCallback) X(exStyle) X(extendedSel) X(extension)      \
    X(faceName) X(fileName) X(fileTitle) X(filter) X(filterIndex) X(findString) X(flags)           \
    X(foreground) X(frame) X(group) X(height) X(helpCallback) X(hook) X(horizScrollBar)            \
    X(horizScrollCallback) X(horizScrollMaximum) X(horizScrollMinimum) X(horizThumbPosition)       \
    X(icon) X(iconFile) X(id) X(instance) X(invert) X(italic) X(itemCount) X(items) X(itemsList)   \
    X(label) X(labelString) X(labelType) X(labelWidth) X(lineIncrement) X(loader) X(logicalFont)   \
    X(lowerCase) X(margin) X(maximum) X(maxLength) X(mdiChild) X(mdiClientStyle) X(menuCallback)   \
    X(menuId) X(menuList) X(menuName) X(minimum) X(multiColumn) X(multiLine) X(multipleSel)        \
    X(noConfiguration) X(noHideSel) X(noPrefix) X(oemConvert) X(okCallback) X(orientation)         \
    X(outputPrecision) X(pageIncrement) X(param) X(password) X(pattern) X(pitchAndFamily)          \
    X(predefined) X(quality) X(readOnly) X(recomputeSize) X(replaceString) X(rgbResult)            \
    X(fileSave) X(selChangeCallback) X(scrollBar) X(shadow) X(sortItems) X(spacing) X(strikeout)   \
    X(style) X(tabStop) X(templateName) X(thickness) X(thumbPosition) X(type) X(underline)         \
    X(upperCase) X(useTabStops) X(vertScrollBar) X(vertScrollCallback) X(vertScrollMaximum)        \
    X(vertScrollMinimum) X(vertThumbPosition) X(value) X(visible) X(wantKeyboardInput) X(weight)   \
    X(width) X(windowIcon) X(wndExtra) X(wndProc) X(x) X(y) X(focusId) X(changeCallback)           \
    X(errorSpaceCallback) X(killFocusCallback) X(maxTextCallback) X(setFocusCallback)              \
    X(updateCallback) X(closeUpCallback) X(dropDownCallback) X(editChangeCallback)                 \
    X(editUpdateCallback) X(selEndCancelCallback) X(selEndOkCallback) X(selCancelCallback)         \
    X(getDispInfoCallback) X(beginLabelEditCallback) X(endLabelEditCallback) X(beginDragCallback)  \
    X(beginRDragCallback) X(itemExpandingCallback) X(itemExpandedCallback) X(deleteItemCallback)   \
    X(keyDownCallback) X(startPage) X(pages) X(setActiveCallback) X(killActiveCallback)            \
    X(resetCallback) X(hasHelpCallback) X(wizBackCallback) X(wizNextCallback)                      \
    X(wizFinishCallback) X(queryCancelCallback) X(itemChangingCallback) X(itemChangedCallback)     \
    X(insertItemCallback) X(enableEditCallback) X(deleteAllItemsCallback) X(columnClickCallback)   \
    X(setDispInfoCallback) X(selChangingCallback) X(selChangedCallback) X(itemClickCallback)       \
    X(itemDoubleClickCallback) X(dividerDoubleClickCallback) X(beginTrackCallback)                 \
    X(endTrackCallback) X(trackCallback) X(getButtonInfoCallback) X(endDragCallback)               \
    X(beginAdjustCallback) X(endAdjustCallback) X(queryInsertCallback) X(queryDeleteCallback)      \
    X(toolbarChangeCallback) X(custHelpCallback) X(needTextCallback) X(popupCallback)              \
    X(showCallback) X(enableThumbTrack) X(toolBarBitmapID) X(defaultToolBar) X(defaultStatusBar)   \
    X(numBitmaps) X(correctTextCallback) X(dropFilesCallback) X(msgFilterCallback)                 \
    X(protecteCallback) X(requestResizeCallback) X(stopUndoCallback) X(clickCallback)              \
    X(doubleClickCallback) X(returnCallback) X(rightClickCallback) X(rightDoubleClickCallback)     \
    X(deltaPosCallback) X(imageName) X(xImageSize) X(yImageSize) X(keyInCallback) X(centering)     \
    X(useDefaultFont) X(gradientBaseColor) X(pointSize) X(link) X(customDrawCallback)

// clang-format on

namespace ZARN::Names {

// The extern is needed because a const object at namespace scope is otherwise private to each
// source file, and every file would then have its own address for a name. The definitions in
// gui/ResourceNames.cpp come after this declaration and so take external linkage from it. The type
// must stay an array: declared as a pointer, the first bytes of the text would be read as an
// address.
#define ZARN_DECLARE_RESOURCE_NAME(name) extern const char name[];
// For the entry X(width) this yields extern const char width[]; and the defining macro yields
// const char width[] = "width"; so the entry is both the identifier and the text. An entry must
// therefore be a valid C++ identifier. Repeating one would pass here, since a declaration may be
// repeated, but would define the array twice in gui/ResourceNames.cpp. The arrays have no size at
// this point, so sizeof cannot be applied to a name.
ZARN_RESOURCE_NAMES(ZARN_DECLARE_RESOURCE_NAME)
#undef ZARN_DECLARE_RESOURCE_NAME

} // namespace ZARN::Names
