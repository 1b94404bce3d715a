#pragma once
#include "core/String.h"

namespace ZARN {

// The path a request target names: the target without its query ("?...") and fragment
// ("#..."), percent-decoded (%XX, hex digits of either case). False, and path unchanged, for a
// malformed escape or one that decodes to NUL. query receives the query with its "?", or
// nothing.
bool decodeTarget(const char* target, String& path, String& query);

// A request path as the handler uses it: a path that ends in a slash names that folder's
// index.html, and slashes are turned into backslashes; "/" alone becomes "/index.html".
void mapRequestPath(String& path);

// Whether a mapped request path must be answered with 404 before anything is opened: it does
// not start with a separator (it would extend the root's own name), it holds a ':' or a control
// character, a segment ends in a dot or a blank (Windows strips those, so ".. " would climb out
// of the root) or is a run of dots and blanks with two dots, a segment names a Windows device
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9, also with superscript digits, any case, any extension),
// or the full path would reach 260 characters. The same rules hold on every platform.
bool isRefusedPath(const char* mappedPath, int fullPathLength);

// Whether a path below the root as the system names what was opened there (the part of its
// final path after the root's, from the separator on) breaks a name rule of isRefusedPath: a
// ':' or a control character, or a segment that ends in a dot or a blank or names a device.
// Such a name may be reached by another one (a Windows short name, a link) that passes them.
bool hasRefusedName(const char* pathBelowRoot);

} // namespace ZARN
