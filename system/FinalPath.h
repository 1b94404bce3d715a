#pragma once
#include "core/String.h"
#include "system/NativeTypes.h"

#include <cstddef>

// Where files and folders really are. A final path is absolute, has every symbolic link (and,
// on Windows, every junction) resolved and uses the platform's separator: "/srv/www/a.html" on
// Linux, "C:\www\a.html" or "\\server\share\a.html" on Windows (never the "\\?\" form).
// finalPathOf (and File::getFinalPath over it) gives the final path of an open file; the
// functions below it resolve a folder to the same form and tell whether a final path lies inside
// it. They keep no state and may be called from any thread.

namespace ZARN {

// The final path of what the open file (or, on Windows, folder) handle names, asked of the
// handle and not of a name. True and path set; false and path unchanged when the system cannot
// tell, and on Linux when the file has been removed.
bool finalPathOf(NativeFile file, String& path);

// Resolves path (UTF-8; backslashes are separators on every platform) to the final path of the
// folder it names. True and resolved set when path names an existing folder; false and resolved
// unchanged when it names nothing, a file, or the system cannot tell.
bool resolveFolder(const char* path, String& resolved);

// Whether finalPath names something strictly below resolvedFolder: resolvedFolder is a prefix
// of finalPath and a separator follows it (or ends it, as in "/" and "C:\"). Names are compared
// byte by byte, on Windows with ASCII letters of either case counting as the same. A folder is
// not below itself; a null or empty text is below nothing and has nothing below it. Both texts
// must be final paths (from resolveFolder and File::getFinalPath): ".." or a link in them is
// taken literally.
bool isBelowFolder(const char* finalPath, const char* resolvedFolder);

// The part of finalPath below resolvedFolder, from the separator on ("" for the folder itself);
// finalPath must lie in it (isBelowFolder, or equal to it).
const char* pathBelowFolder(const char* finalPath, const char* resolvedFolder);

// Whether the open file or folder handle names something strictly below resolvedRoot (a final
// path from resolveFolder) or, with orRoot, the root itself: asked of what was opened, not of
// a name, so that a link swapped before or after the open cannot lead out of the root. True and
// finalPath set to where it lies; false and finalPath unchanged otherwise, and when the system
// cannot tell.
bool liesInFolder(NativeFile opened, const char* resolvedRoot, bool orRoot, String& finalPath);

} // namespace ZARN
