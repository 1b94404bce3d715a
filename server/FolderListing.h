#pragma once
#include "system/FolderEntries.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// What a listing is sorted by, and which way.
enum class ListingKey { name, size, date };
struct ListingOrder {
    ListingKey key = ListingKey::name;
    bool descending = false;
};

// The order a query asks for (its text after the '?', with or without the '?'): the pairs
// "sort=name", "sort=size", "sort=date" and "order=asc", "order=desc", joined by '&', the last
// of each kind counting. Any other value, pair or text leaves name and ascending.
ListingOrder readListingOrder(const char* query, std::size_t length);

// The query that asks for order, as a link writes it ("?sort=size&order=desc", '&' as is);
// empty for name and ascending, which a listing needs no query for.
std::string listingQuery(const ListingOrder& order);

// Names as people sort them: letters without their case (A-Z as a-z), a run of digits by its
// value ("file2" before "file10", "007" as "7"), every other byte by its value; names equal by
// that are put in byte order, so that only equal names compare equal. Negative, zero or
// positive as a is before, the same as or after b.
int compareNames(const std::string& a, const std::string& b);

// Folders first, then files, each sorted by order: by compareNames, or by size or last-write
// time with compareNames between equals; descending turns each group around (folders stay
// first). Folders have no size: by size they fall back to their names.
void sortForListing(std::vector<FolderEntry>& entries, ListingOrder order = {});

// A size as people read it, in units of 1000: "0 B" to "999 B", then one decimal and kB, MB,
// GB, TB, PB or EB ("12.3 MB", "1.0 kB" for 1000 to 1049 bytes), rounded to the nearest tenth.
std::string readableSize(uint64_t bytes);

// The HTML page (UTF-8) that lists entries, in their order, of the folder a client asked for
// by title (its decoded request path): a breadcrumb with a link per level of title, the filter
// box and "Download all (.zip)", sort links in the column heads, a link to the parent when
// withParent, then one row per entry with a relative link (folders with a trailing '/'), a type
// icon, the size (none for folders) and the last-write time as an HTTP date. The links to
// folders keep order's query. cutAt, when not 0, is the number of entries kept of a folder that
// holds more: the page says so. The entries are not copied: they must outlive the page.
class ListingPage {
public:
    ListingPage(const std::string& title, bool withParent, const std::vector<FolderEntry>& entries,
                std::size_t cutAt, ListingOrder order);

    // The page's length in bytes, found by forming it once without keeping it.
    uint64_t length() const;
    // Forms the page piece by piece, each of about pieceSize bytes (the last may be shorter,
    // none is empty), and hands them to take in order until take answers false. True when every
    // piece was taken.
    bool write(const std::function<bool(const std::string&)>& take, std::size_t pieceSize) const;

private:
    void appendHead(std::string& page) const;
    void appendRow(std::string& page, const FolderEntry& entry) const;
    void appendTail(std::string& page) const;

    const std::string title;
    const bool withParent;
    const std::vector<FolderEntry>& entries;
    const std::size_t cutAt;
    const ListingOrder order;
    const std::string query; // listingQuery(order)
};

// The whole page of a ListingPage, at once.
std::string formatListing(const std::string& title, bool withParent,
                          const std::vector<FolderEntry>& entries, std::size_t cutAt,
                          ListingOrder order = {});

} // namespace ZARN
