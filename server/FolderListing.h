#pragma once
#include "system/FolderEntries.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZARN {

// text (length bytes) for HTML text and attribute values: & < > " ' as character references, a
// direction control of valid UTF-8 (isDirectionControl) as the text "[U+202E]" (its code point,
// four upper-case hex digits), every other byte as it is.
std::string escapeHtml(const char* text, std::size_t length);

// text (length bytes) for a link: every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) and
// '/' as %XX with upper-case hex digits, so that '#', '%', '?', blanks, '&' and every byte of a
// non-ASCII character are escaped.
std::string encodeForUrl(const char* text, std::size_t length);

// Folders first, then files, each by name in byte order (so upper case before lower case).
void sortForListing(std::vector<FolderEntry>& entries);

// The HTML page (UTF-8) that lists entries, in their order, of the folder a client asked for
// by title (its decoded request path): title and heading, a link to the parent when
// withParent, then one row per entry with a relative link (folders with a trailing '/'), the
// size (none for folders) and the last-write time as an HTTP date. cutAt, when not 0, is the
// number of entries kept of a folder that holds more: the page says so.
std::string formatListing(const std::string& title, bool withParent,
                          const std::vector<FolderEntry>& entries, std::size_t cutAt);

} // namespace ZARN
