/*
 * Keeps registry keys as folders and values as files on POSIX systems. A caller first turns a key
 * path into a folder with getKeyFolder, then a value name into a file with getValueFile, and
 * passes those paths to the load and save methods. Loading reads the file whole and checks its
 * head, length and final newline before it touches the caller's output. Saving builds the head and
 * hands it with the data to save, which makes the folders and replaces the file by a rename. The
 * methods keep no state between calls; failures come back as false.
 */
#include "RegistryStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZARN {

namespace {

const char textHead[] = "REG_SZ ";
const char integerHead[] = "REG_DWORD\n";
// Room for the longest head with its NUL: "REG_DWORD\n-2147483648" is 21 characters, while a text
// head with a seven-digit count and its newline takes 15.
constexpr std::size_t maxHeadLength = 32;
constexpr std::size_t maxFileSize = maxHeadLength + RegistryStore::maxTextLength + 1;

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rule), else ~/.config.
bool getConfigHome(StorePath& path) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolute(config)) {
        return path.append(config);
    }
    const char* home = std::getenv("HOME");
    char entries[4096];
    passwd user;
    passwd* found = nullptr;
    // The user database is asked only when HOME is unset or relative. The folder it gives points
    // into entries, so it must be copied into path before this function returns.
    if (!isAbsolute(home) && getpwuid_r(getuid(), &user, entries, sizeof entries, &found) == 0 &&
        found != nullptr) {
        home = found->pw_dir;
    }
    return isAbsolute(home) && path.append(home) && path.append("/.config");
}

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir, leaving an existing folder as it is.
bool makeFolder(const char* path) {
    if (mkdir(path, 0700) == 0) {
        return chmod(path, 0700) == 0; // whatever the umask
    }
    // Whatever made mkdir fail, a folder that is there now will do, even one another process made
    // a moment ago.
    return isFolder(path);
}

// A write may take only part of the data, so it goes on from where the last one stopped. A length
// of 0 succeeds without a write, which saveInteger relies on.
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The whole of a regular file of at most maxFileSize bytes, into a new buffer.
std::unique_ptr<char[]> readFile(const StorePath& file, std::size_t& length) {
    // Non-blocking, so that a FIFO planted in the store cannot hang the reader.
    int fd = open(file.getText(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> data;
    struct stat info;
    // The open descriptor is asked, not the path, so the checks hold for the very file that is
    // read. The size is bounded before it decides the allocation; an empty file yields null.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) <= maxFileSize) {
        std::size_t size = static_cast<std::size_t>(info.st_size);
        data.reset(new (std::nothrow) char[size]);
        length = 0;
        // Reads no more than the size seen above, even if the file grows meanwhile. A failed
        // allocation skips the loop and returns null.
        while (data && length < size) {
            ssize_t got = read(fd, data.get() + length, size - length);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                data.reset(); // shorter than it said: not a value
                break;
            }
            length += static_cast<std::size_t>(got);
        }
    }
    close(fd);
    return data;
}

// Decimal digits at p, at most maxDigits of them, ending at the character end.
bool scanDigits(const char*& p, const char* limit, char end, int maxDigits, uint64_t& number) {
    number = 0;
    int digits = 0;
    for (; p < limit && *p >= '0' && *p <= '9'; ++p) {
        if (++digits > maxDigits) {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (digits == 0 || p >= limit || *p != end) {
        return false;
    }
    ++p;
    return true;
}

} // namespace

bool StorePath::append(const char* part, std::size_t partLength) {
    // One byte stays free for the NUL: with 96 bytes left, a part of 95 fits and one of 96 does
    // not. As length stays below the size of text, the subtraction cannot wrap.
    if (!valid || partLength >= sizeof text - length) {
        valid = false;
        return false;
    }
    std::memcpy(text + length, part, partLength);
    length += partLength;
    text[length] = '\0';
    return true;
}

bool StorePath::append(const char* part) {
    return append(part, std::strlen(part));
}

bool RegistryStore::getKeyFolder(RegistryRootKey root, const char* path, StorePath& folder) {
    // The parts are appended to folder, so it must come in empty. An empty key path skips the loop
    // below and gives the root key's own folder.
    if (path == nullptr || !getConfigHome(folder) || !folder.append("/zarn-registry/") ||
        !folder.append(root)) {
        return false;
    }
    // Backslashes separate the parts of a key path; every part becomes a folder.
    for (const char* part = path; *part != '\0';) {
        // For "A\B" the first round appends "/A" and moves part to "B"; the second finds no
        // backslash, appends "/B" and stops.
        const char* end = std::strchr(part, '\\');
        std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - part) : std::strlen(part);
        // Only length bytes of the part are searched: it is no C text of its own.
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        bool slash = length > 0 && std::memchr(part, '/', length) != nullptr;
        if (length == 0 || slash || (length == 1 && part[0] == '.') ||
            (length == 2 && part[0] == '.' && part[1] == '.')) {
            return false;
        }
        if (!folder.append("/") || !folder.append(part, length)) {
            return false;
        }
        if (end == nullptr) {
            break;
        }
        part = end + 1;
        // Checked here because the loop condition would end the loop quietly and take "A\" for
        // "A".
        if (*part == '\0') {
            return false; // a trailing backslash leaves an empty part
        }
    }
    return folder.isValid();
}

bool RegistryStore::getValueFile(const StorePath& folder, const char* name, StorePath& file) {
    // The suffix also makes names such as ".." harmless as path steps: that one becomes the plain
    // file name "...value".
    return name != nullptr && std::strchr(name, '/') == nullptr && file.append(folder.getText()) &&
           file.append("/") && file.append(name) && file.append(".value");
}

bool RegistryStore::makeFolders(const StorePath& folder) {
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s", folder.getText());
    // Starts after the leading slash, which would otherwise be cut to an empty path. For
    // "/home/u/.config" it makes "/home" and "/home/u" here and the whole path after the loop.
    for (char* p = path + 1; *p != '\0'; ++p) {
        if (*p == '/') {
            *p = '\0';
            bool made = makeFolder(path);
            *p = '/';
            if (!made) {
                return false;
            }
        }
    }
    return makeFolder(path);
}

bool RegistryStore::loadText(const StorePath& file, char* buffer, std::size_t size) {
    std::size_t length = 0;
    std::unique_ptr<char[]> data = readFile(file, length);
    const std::size_t headLength = sizeof textHead - 1;
    if (!data || length < headLength || std::memcmp(data.get(), textHead, headLength) != 0) {
        return false;
    }
    const char* limit = data.get() + length;
    const char* p = data.get() + headLength;
    uint64_t count = 0;
    // In "REG_SZ 5\nhello\n" p now stands at the "h" and 6 bytes remain: the 5 counted and the
    // final newline. Since the count decides, the text may hold newlines itself.
    if (!scanDigits(p, limit, '\n', 8, count) || count > maxTextLength ||
        static_cast<std::size_t>(limit - p) != count + 1 || limit[-1] != '\n') {
        return false;
    }
    // As the registry does: the text with its NUL must fit the caller's buffer.
    if (count + 1 > size) {
        return false;
    }
    std::size_t textLength = static_cast<std::size_t>(count);
    // A NUL within the counted bytes ends the text early, though the full count had to fit the
    // buffer.
    if (const void* nul = std::memchr(p, '\0', textLength)) {
        textLength = static_cast<std::size_t>(static_cast<const char*>(nul) - p);
    }
    std::memcpy(buffer, p, textLength);
    buffer[textLength] = '\0';
    return true;
}

bool RegistryStore::loadInteger(const StorePath& file, int32_t& value) {
    std::size_t length = 0;
    std::unique_ptr<char[]> data = readFile(file, length);
    const std::size_t headLength = sizeof integerHead - 1;
    if (!data || length < headLength || std::memcmp(data.get(), integerHead, headLength) != 0) {
        return false;
    }
    const char* limit = data.get() + length;
    const char* p = data.get() + headLength;
    bool negative = p < limit && *p == '-';
    if (negative) {
        ++p;
    }
    uint64_t number = 0;
    // The digits must end at the file's last byte. The limit is 2147483648 after a minus sign and
    // 2147483647 without one, the exact range of int32_t.
    if (!scanDigits(p, limit, '\n', 10, number) || p != limit ||
        number > (negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX})) {
        return false;
    }
    // Negated in 64 bits, since 2147483648 fits int32_t only once it is negative.
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(number))
                     : static_cast<int32_t>(number);
    return true;
}

bool RegistryStore::saveText(const StorePath& folder, const StorePath& file, const char* text) {
    std::size_t length = std::strlen(text);
    // A longer text would be refused by loadText, so it is never stored.
    if (length > maxTextLength) {
        return false;
    }
    char head[maxHeadLength];
    int headLength = std::snprintf(head, sizeof head, "%s%zu\n", textHead, length);
    return save(folder, file, head, static_cast<std::size_t>(headLength), text, length);
}

bool RegistryStore::saveInteger(const StorePath& folder, const StorePath& file, int32_t value) {
    char head[maxHeadLength];
    int headLength =
        std::snprintf(head, sizeof head, "%s%ld", integerHead, static_cast<long>(value));
    // There is no data part: the number stands in the head, and save adds the closing newline.
    return save(folder, file, head, static_cast<std::size_t>(headLength), "", 0);
}

// Writes the new value beside the old one and renames it over it: readers see the old or the
// new value, whole, and a failure leaves the old one in place.
bool RegistryStore::save(const StorePath& folder, const StorePath& file, const char* head,
                         std::size_t headLength, const char* data, std::size_t dataLength) {
    if (!makeFolders(folder)) {
        return false;
    }
    char name[PATH_MAX];
    // The temporary file lies in the value's own folder because rename cannot cross file systems.
    int nameLength = std::snprintf(name, sizeof name, "%s/.tmp-XXXXXX", folder.getText());
    if (nameLength < 0 || static_cast<std::size_t>(nameLength) >= sizeof name) {
        return false;
    }
    int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The data is flushed before the rename, or a crash could leave the value's name on a file
    // whose contents never reached the disk.
    bool written = fchmod(fd, 0600) == 0 && writeAll(fd, head, headLength) &&
                   writeAll(fd, data, dataLength) && writeAll(fd, "\n", 1) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    written = close(fd) == 0 && written;
    if (!written || rename(name, file.getText()) != 0) {
        unlink(name);
        return false;
    }
    // The rename itself must reach the disk before the value counts as stored.
    int folderFd = open(folder.getText(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

} // namespace ZARN
