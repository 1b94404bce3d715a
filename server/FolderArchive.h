#pragma once
#include <string>

namespace ZARN {

// The Content-Disposition value that offers a folder's zip as a download: "attachment" and the
// file name folderName + ".zip" (the name's bytes as they are, UTF-8 where it is valid), "root"
// for the empty name. filename= holds it as a quoted string of printable ASCII, every other
// byte and '"', '\', '%' and ';' as '_'; when that changed anything, filename*=UTF-8'' follows
// with the whole name percent-encoded (every byte but RFC 5987's attr-chars), so that no name
// can end the field or the head.
std::string attachmentField(const std::string& folderName);

} // namespace ZARN
