/*
 * Turns the entries of a folder into an HTML page and handles the sort order such a page is asked
 * for with. A query goes through readListingOrder, the order it gives drives sortForListing, and
 * ListingPage then writes the entries as it finds them: it does not sort, so sorting has to come
 * first. ListingPage::write forms head, rows and tail in one pass, and length runs that same pass
 * to count, so both agree as long as the entries stay unchanged between them. Names pass through
 * escapeHtml where they are shown and through encodeForUrl where they are linked.
 */
#include "server/FolderListing.h"

#include "core/Utf8.h"
#include "server/HTTPCommunicator.h"
#include "system/Date.h"

#include <algorithm>
#include <cstring>

namespace ZARN {

namespace {

// The ranges are spelled out, so the locale has no say, and bytes from 0x80 up fall outside them
// all.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is unsigned so that bytes from 0x80 up sort after ASCII even where char is signed.
// Non-ASCII letters keep their case, since their bytes are left alone.
unsigned char folded(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The digit run of text that starts at at: where its value's digits begin (after its leading
// zeros), and where it ends.
void digitRun(const std::string& text, std::size_t at, std::size_t& digits, std::size_t& end) {
    // For "a007b" and at 1, digits becomes 3 and end 4. A run of zeros alone, as in "000", leaves
    // digits equal to end: the value zero has no digits of its own.
    end = at;
    while (end < text.size() && text[end] == '0') {
        ++end;
    }
    digits = end;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
}

// compareNames without its last resort, the byte order: 0 for names that differ only in case
// and leading zeros.
int compareAsPeople(const std::string& a, const std::string& b) {
    // Each name has its own index, because equal numbers can take a different number of bytes:
    // after "007" against "7" the two stand at 3 and 1.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t aDigits, aEnd, bDigits, bEnd;
            digitRun(a, i, aDigits, aEnd);
            digitRun(b, j, bDigits, bEnd);
            // Without leading zeros the longer run is the greater number: "2" against "10" is
            // decided by 1 < 2. Nothing is converted to an integer, so a run of any length can't
            // overflow.
            if (aEnd - aDigits != bEnd - bDigits) {
                return aEnd - aDigits < bEnd - bDigits ? -1 : 1;
            }
            // Both runs are equally long here, so their byte order is their numeric order. Two
            // zeros compare as two empty runs and count as equal.
            int digits = a.compare(aDigits, aEnd - aDigits, b, bDigits, bEnd - bDigits);
            if (digits != 0) {
                return digits;
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        // A digit facing a non-digit is also decided here, by byte value.
        if (folded(a[i]) != folded(b[j])) {
            return folded(a[i]) < folded(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // At least one name is used up, so a remainder can only be on one side, and the name that has
    // it comes second: "file" before "file1".
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return 0;
}

// The high half is widened before the shift, which would otherwise push it out of a 32-bit value.
uint64_t ticksOf(const FileTime& time) {
    return (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
}

// Whether a comes before b by key, names between equals.
bool before(const FolderEntry& a, const FolderEntry& b, ListingKey key) {
    // The folder flag is not looked at: two folders fall through to their names because their
    // sizes are equal.
    if (key == ListingKey::size && a.size != b.size) {
        return a.size < b.size;
    }
    if (key == ListingKey::date && ticksOf(a.lastWrite) != ticksOf(b.lastWrite)) {
        return ticksOf(a.lastWrite) < ticksOf(b.lastWrite);
    }
    // Strictly less, so that an entry does not come before itself, which std::sort requires of its
    // comparison.
    return compareNames(a.name, b.name) < 0;
}

// The page's icon of an entry: the kind of what it would be served as.
const char* iconOf(const FolderEntry& entry) {
    // Asked before the name is looked at, so that a folder called "old.zip" still gets the folder
    // icon.
    if (entry.folder) {
        return "dir";
    }
    const char* type = HTTPCommunicator::getContentType(entry.name.c_str());
    // The icon names complete the "i-" classes of pageStyle, so a new one needs a rule there too.
    // "file" has none and takes the plain look of ".i".
    static const struct {
        const char* prefix;
        const char* icon;
    } kinds[] = {
        {"image/", "image"},
        {"audio/", "audio"},
        {"video/", "video"},
        {"text/", "text"},
        {"application/json", "text"},
        {"application/xml", "text"},
        {"application/zip", "archive"},
        {"application/gzip", "archive"},
        {"application/tar", "archive"},
        {"application/x-7z", "archive"},
    };
    for (const auto& kind : kinds) {
        // Only the prefix is compared, so one row covers a whole family of types and whatever
        // follows the type, such as a charset. The first match wins.
        if (std::strncmp(type, kind.prefix, std::strlen(kind.prefix)) == 0) {
            return kind.icon;
        }
    }
    return "file";
}

// Kept short and in one place: every listing carries it. The icons are boxes cut to a page's
// or a folder's outline and coloured by kind; at 640 px and below a row shows its name on one
// line and its date and size under it, so that no column pushes the page wider than a phone.
const char pageStyle[] =
    ":root{color-scheme:light dark;--bg:#ffffff;--fg:#1d1f23;--dim:#5f6672;--line:#e2e5e9;"
    "--link:#0b57d0;--hover:#eef3fb;--dir:#d9a237;--text:#6b7d93;--image:#2f9e6f;"
    "--audio:#a45cc4;--video:#d0533f;--archive:#8a6d3b;--file:#8d949e}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#15171b;--fg:#e3e5e8;--dim:#9ea5b1;"
    "--line:#2c3038;--link:#8ab4f8;--hover:#20252d;--text:#93a4ba;--file:#a2a9b3}}\n"
    "html{-webkit-text-size-adjust:100%}\n"
    "body{margin:0 auto;max-width:80em;padding:0 .75em 2em;background:var(--bg);"
    "color:var(--fg);font:15px/1.4 system-ui,-apple-system,\"Segoe UI\",sans-serif}\n"
    "[hidden]{display:none!important}\n"
    "a{color:var(--link);text-decoration:none}\n"
    "a:hover,a:focus-visible{text-decoration:underline}\n"
    "h1{font-size:1.25em;font-weight:600;margin:.5em 0;overflow-wrap:anywhere}\n"
    "h1 a{display:inline-block;min-height:40px;line-height:40px;padding:0 .15em}\n"
    ".tools{display:flex;flex-wrap:wrap;gap:.5em;margin:.25em 0 .75em}\n"
    "#filter{flex:1 1 12em;min-width:0;min-height:40px;box-sizing:border-box;padding:0 .75em;"
    "font:inherit;color:inherit;background:var(--bg);border:1px solid var(--line);"
    "border-radius:6px}\n"
    ".zip{display:inline-block;min-height:40px;line-height:40px;padding:0 1em;"
    "border:1px solid var(--line);border-radius:6px;white-space:nowrap}\n"
    "table{width:100%;border-collapse:collapse;table-layout:fixed}\n"
    "th{text-align:left;font-weight:600;border-bottom:2px solid var(--line)}\n"
    "th a{display:block;min-height:40px;line-height:40px;padding:0 .5em;color:inherit}\n"
    "td{border-bottom:1px solid var(--line);padding:0 .5em;vertical-align:middle}\n"
    "tbody tr:hover{background:var(--hover)}\n"
    ".n{overflow-wrap:anywhere}\n"
    "td.n{padding:0}\n"
    "td.n a{display:flex;align-items:flex-start;min-height:40px;box-sizing:border-box;"
    "padding:.55em .5em}\n"
    ".s{width:6.5em;text-align:right;white-space:nowrap}\n"
    ".m{width:17em;white-space:nowrap}\n"
    "td.m{color:var(--dim)}\n"
    ".i{flex:none;display:inline-block;width:.95em;height:1.2em;margin:.05em .55em 0 0;"
    "background:var(--file);clip-path:polygon(0 0,65% 0,100% 28%,100% 100%,0 100%)}\n"
    ".i-dir,.i-up{width:1.25em;height:1em;margin-top:.15em;background:var(--dir);"
    "clip-path:polygon(0 0,42% 0,52% 16%,100% 16%,100% 100%,0 100%)}\n"
    ".i-up{background:var(--dim)}\n"
    ".i-text{background:var(--text)}\n"
    ".i-image{background:var(--image)}\n"
    ".i-audio{background:var(--audio)}\n"
    ".i-video{background:var(--video)}\n"
    ".i-archive{background:var(--archive)}\n"
    "@media (max-width:640px){table,thead,tbody,tr,td{display:block}thead tr{display:flex}"
    "th.n,th.s,th.m{display:block;flex:1 1 auto;width:auto;text-align:left}"
    "th a{white-space:nowrap}"
    "tbody tr{display:grid;grid-template-columns:1fr auto}"
    "td{border:0}tbody tr{border-bottom:1px solid var(--line)}td.n{grid-column:1/3}"
    "td.s,td.m{width:auto;grid-row:2;padding:0 .5em .45em;font-size:.85em;color:var(--dim)}"
    "td.m{grid-column:1}td.s{grid-column:2}}\n";

// Narrows the rows to the names that hold what is typed, in any case; the box shows only where
// the script runs.
const char filterScript[] = "(function () {\n"
                            "  var box = document.getElementById('filter');\n"
                            "  var rows = document.querySelectorAll('tbody tr:not(.up)');\n"
                            "  box.hidden = false;\n"
                            "  box.addEventListener('input', function () {\n"
                            "    var words = box.value.toLowerCase();\n"
                            "    for (var i = 0; i < rows.length; i++) {\n"
                            "      var name = rows[i].cells[0].textContent.toLowerCase();\n"
                            "      rows[i].hidden = words !== '' && name.indexOf(words) < 0;\n"
                            "    }\n"
                            "  });\n"
                            "})();\n";

void appendEscaped(std::string& page, const std::string& text) {
    page += escapeHtml(text.data(), text.size());
}

// The query in an attribute: its '&' as "&amp;".
std::string queryInAttribute(const std::string& query) {
    return escapeHtml(query.data(), query.size());
}

} // namespace

// A direction control is shown by its code point: left in, it would reorder what the page shows
// around it, and "rtl<U+202E>txt.exe" would pass for a text file.
std::string escapeHtml(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Decoding is tried at each position. A sequence of 0 or an ordinary character goes on to
        // the switch byte by byte, and bytes from 0x80 up match no case there, so they come out
        // unchanged.
        uint32_t codePoint = 0;
        std::size_t sequence = utf8Sequence(text + i, length - i, codePoint);
        if (sequence != 0 && isDirectionControl(codePoint)) {
            escaped += "[U+";
            // Shifts of 12, 8, 4 and 0 give the four digits from the highest down: 0x202E becomes
            // 2, 0, 2, E. This holds for code points up to 0xFFFF.
            for (int shift = 12; shift >= 0; shift -= 4) {
                escaped += hex[(codePoint >> shift) & 0xF];
            }
            escaped += ']';
            // The loop's own ++i adds the last step, so a three-byte sequence moves i on by 3 in
            // all.
            i += sequence - 1;
            continue;
        }
        switch (text[i]) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += text[i];
        }
    }
    return escaped;
}

std::string encodeForUrl(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, because a negative char shifted right would index hex below its start. The
        // bytes C3 A9 become "%C3%A9".
        auto c = static_cast<unsigned char>(text[i]);
        // A ':' is encoded as well, so a relative link to "a:b" is not taken for an address with
        // the scheme "a".
        if (isUnreserved(c) || c == '/') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

// The client's text is reduced to an enum and a flag here, so the links of a page are built from
// fixed words and not from what was sent.
ListingOrder readListingOrder(const char* query, std::size_t length) {
    ListingOrder order;
    std::string text(query, length);
    if (!text.empty() && text[0] == '?') {
        text.erase(0, 1);
    }
    std::size_t at = 0;
    // In "sort=size&order=desc" the pairs are 0 to 9 and 10 to 20, then at becomes 21 and the loop
    // ends. With <= an empty text still makes one round, whose empty pair matches nothing. A
    // missing '&' gives npos, which min turns into the end of the text.
    while (at <= text.size()) {
        std::size_t end = std::min(text.find('&', at), text.size());
        std::string pair = text.substr(at, end - at);
        // Whole pairs are compared, case included: "sort=sizes" is passed over and leaves an
        // earlier valid choice standing.
        if (pair == "sort=name" || pair == "sort=size" || pair == "sort=date") {
            order.key = pair == "sort=size"   ? ListingKey::size
                        : pair == "sort=date" ? ListingKey::date
                                              : ListingKey::name;
        } else if (pair == "order=asc" || pair == "order=desc") {
            order.descending = pair == "order=desc";
        }
        at = end + 1;
    }
    return order;
}

// readListingOrder turns the result back into the same order, so the words here and there have to
// change together.
std::string listingQuery(const ListingOrder& order) {
    if (order.key == ListingKey::name && !order.descending) {
        return std::string();
    }
    const char* key = order.key == ListingKey::size   ? "size"
                      : order.key == ListingKey::date ? "date"
                                                      : "name";
    return std::string("?sort=") + key + "&order=" + (order.descending ? "desc" : "asc");
}

int compareNames(const std::string& a, const std::string& b) {
    int people = compareAsPeople(a, b);
    // "A" and "a" tie as people read them and are settled here, "A" first; likewise "007" comes
    // before "7". Without this step their order after a sort would be left open.
    return people != 0 ? people : a.compare(b); // std::string compares its chars as unsigned
}

void sortForListing(std::vector<FolderEntry>& entries, ListingOrder order) {
    std::sort(entries.begin(), entries.end(), [order](const FolderEntry& a, const FolderEntry& b) {
        // Decided before the direction is looked at, which is what keeps folders on top when
        // descending.
        if (a.folder != b.folder) {
            return a.folder;
        }
        // Descending swaps the arguments instead of negating the answer: a negated one would be
        // true both ways for equal entries, which std::sort does not allow. The names between
        // equal sizes or dates therefore run backwards too.
        return order.descending ? before(b, a, order.key) : before(a, b, order.key);
    });
}

std::string readableSize(uint64_t bytes) {
    if (bytes < 1000) {
        return std::to_string(bytes) + " B";
    }
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    // For 12345678 bytes the first round gives 123457 tenths of a kB, too many. The next, with
    // tenth at 100000, gives 123, shown as "12.3 MB".
    uint64_t tenth = 100; // a tenth of the unit, in bytes
    for (const char* unit : units) {
        // Rounding looks at the remainder instead of adding half a tenth to bytes, which could
        // overflow near the top of the range.
        uint64_t tenths = bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
        // The limit is tested after rounding: 999950 bytes round to 10000 tenths of a kB and move
        // on to "1.0 MB" instead of showing "1000.0 kB". The last unit takes whatever is left, at
        // most 18.4 EB, so tenth stops at 10^17 and fits.
        if (tenths < 10000 || unit == units[5]) {
            return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + unit;
        }
        tenth *= 1000;
    }
    return std::string(); // not reached: the last unit always answers
}

// The title is copied, but the entries are read from the caller's vector anew on each pass. The
// query is formed once, since the head and the folder rows repeat it.
ListingPage::ListingPage(const std::string& shownTitle, bool parent,
                         const std::vector<FolderEntry>& listed, std::size_t cut,
                         ListingOrder sorted)
    : title(shownTitle), withParent(parent), entries(listed), cutAt(cut), order(sorted),
      query(listingQuery(sorted)) {}

// Costs as much work as writing the page. The piece size given here affects only how the text is
// split, not the sum, so write may later be called with another.
uint64_t ListingPage::length() const {
    uint64_t total = 0;
    write(
        [&total](const std::string& piece) {
            total += piece.size();
            return true;
        },
        65536);
    return total;
}

bool ListingPage::write(const std::function<bool(const std::string&)>& take,
                        std::size_t pieceSize) const {
    std::string piece;
    // The extra room lets the row that crosses pieceSize fit without growing the string in the
    // usual case; a longer row merely reallocates.
    piece.reserve(pieceSize + 4096);
    appendHead(piece);
    for (const FolderEntry& entry : entries) {
        // Tested before a row is added, so rows are not split and a piece may exceed pieceSize by
        // its last row. The head goes out whole, however small pieceSize is.
        if (piece.size() >= pieceSize) {
            if (!take(piece)) {
                return false;
            }
            piece.clear();
        }
        appendRow(piece, entry);
    }
    // Added without another size test. Since the tail has text of its own, the final piece isn't
    // empty even if the last row has just started a new one.
    appendTail(piece);
    return take(piece);
}

// The breadcrumb links each level of the asked path as one absolute path: empty segments (of
// "//") are left out, the levels' own text is escaped and their links encoded.
void ListingPage::appendHead(std::string& page) const {
    const std::string attributeQuery = queryInAttribute(query);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
    appendEscaped(page, title);
    page += "</title>\n<style>\n";
    page += pageStyle;
    page +=
        "</style>\n</head>\n<body>\n<h1 class=\"crumbs\"><a href=\"/" + attributeQuery + "\">/</a>";
    // Grows by one encoded level per round. For "/a b//c/" the links are "/a%20b/" and
    // "/a%20b/c/"; the empty stretches before, between and after give end == at and add nothing.
    std::string path = "/";
    for (std::size_t at = 0; at < title.size();) {
        std::size_t end = std::min(title.find('/', at), title.size());
        if (end > at) {
            std::string level = title.substr(at, end - at);
            path += encodeForUrl(level.data(), level.size()) + "/";
            page += "<a href=\"";
            // Needs no HTML escaping: encodeForUrl leaves no quote, '&' or angle bracket in it.
            page += path;
            page += attributeQuery;
            page += "\">";
            appendEscaped(page, level);
            page += "/</a>";
        }
        at = end + 1;
    }
    // The zip link and those of the rows are relative, so they lead into this folder only when the
    // page's own address ends in '/'. The filter box starts hidden and filterScript reveals it.
    page += "</h1>\n<div class=\"tools\"><input id=\"filter\" type=\"search\" "
            "placeholder=\"Filter names\" aria-label=\"Filter names\" autocomplete=\"off\" "
            "hidden><a class=\"zip\" href=\"./?zip\">Download all (.zip)</a></div>\n"
            "<table>\n<thead><tr>";
    // className has to match the classes of pageStyle and of the cells in appendRow, and sortName
    // the words readListingOrder accepts.
    static const struct {
        ListingKey key;
        const char* className;
        const char* sortName;
        const char* heading;
    } columns[] = {
        {ListingKey::name, "n", "name", "Name"},
        {ListingKey::size, "s", "size", "Size"},
        {ListingKey::date, "m", "date", "Last modified"},
    };
    for (const auto& column : columns) {
        const bool current = column.key == order.key;
        // The current column's head turns its order; another's sorts by it upwards.
        const bool descending = current && !order.descending;
        page += std::string("<th class=\"") + column.className + "\"";
        if (current) {
            page += order.descending ? " aria-sort=\"descending\"" : " aria-sort=\"ascending\"";
        }
        // The order is written out even for name and ascending, where listingQuery gives nothing:
        // an empty link would lead back to the current address with its query. The "&amp;" is
        // literal because this text does not go through escapeHtml.
        page += std::string("><a href=\"?sort=") + column.sortName +
                "&amp;order=" + (descending ? "desc" : "asc") + "\">" + column.heading;
        if (current) {
            page += order.descending ? " <span aria-hidden=\"true\">\xE2\x96\xBC</span>"
                                     : " <span aria-hidden=\"true\">\xE2\x96\xB2</span>";
        }
        page += "</a></th>";
    }
    page += "</tr></thead>\n<tbody>\n";
    // The class "up" keeps this row out of the rows filterScript hides, so the way to the parent
    // stays while filtering.
    if (withParent) {
        page += "<tr class=\"up\"><td class=\"n\"><a href=\"../" + attributeQuery +
                "\"><span class=\"i i-up\" aria-hidden=\"true\"></span>../</a></td>"
                "<td class=\"s\"></td><td class=\"m\"></td></tr>\n";
    }
}

void ListingPage::appendRow(std::string& page, const FolderEntry& entry) const {
    // The slash in a folder's link makes the relative links of the page behind it resolve inside
    // that folder.
    const char* slash = entry.folder ? "/" : "";
    page += entry.folder ? "<tr class=\"dir\">" : "<tr>";
    page += "<td class=\"n\"><a href=\"";
    page += encodeForUrl(entry.name.data(), entry.name.size());
    page += slash;
    // Files get no query, as the sort order means something only to another listing.
    if (entry.folder) {
        page += queryInAttribute(query);
    }
    page += "\"><span class=\"i i-";
    page += iconOf(entry);
    page += "\" aria-hidden=\"true\"></span>";
    appendEscaped(page, entry.name);
    page += slash;
    page += "</a></td>";
    if (entry.folder) {
        page += "<td class=\"s\"></td>";
    } else {
        // The title attribute keeps the exact count, which the rounded size loses.
        page += "<td class=\"s\" title=\"" + std::to_string(entry.size) + " bytes\">" +
                readableSize(entry.size) + "</td>";
    }
    page += "<td class=\"m\">";
    page += Date(entry.lastWrite, 1).getText();
    page += "</td></tr>\n";
}

void ListingPage::appendTail(std::string& page) const {
    page += "</tbody>\n</table>\n";
    // 0 stands for a listing that was not cut short.
    if (cutAt != 0) {
        page +=
            "<p>Only " + std::to_string(cutAt) + " entries are shown: the folder holds more.</p>\n";
    }
    // Placed after the table because the script looks up the filter box and the rows as soon as it
    // runs; earlier in the page it would not find them.
    page += "<script>\n";
    page += filterScript;
    page += "</script>\n</body>\n</html>\n";
}

std::string formatListing(const std::string& title, bool withParent,
                          const std::vector<FolderEntry>& entries, std::size_t cutAt,
                          ListingOrder order) {
    std::string page;
    // The temporary page lives until write returns, and so does its hold on entries. The result of
    // write is dropped, since this take does not refuse a piece.
    ListingPage(title, withParent, entries, cutAt, order)
        .write(
            [&page](const std::string& piece) {
                page += piece;
                return true;
            },
            65536);
    return page;
}

} // namespace ZARN
