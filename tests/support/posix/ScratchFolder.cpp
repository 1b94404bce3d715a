/*
 * Gives a test a folder of its own under TMPDIR or /tmp and removes it with all its contents in
 * the end. The other methods take paths relative to that folder and pass them through native().
 */
#include "support/ScratchFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ZARN::test {

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zarn-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, hence the writable pattern.
    char* made = mkdtemp(pattern.data());
    root = made != nullptr ? made : "";
}

ScratchFolder::~ScratchFolder() {
    // With an error_code, remove_all reports a failed removal there instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::native(const std::string& relative) const {
    return root + "/" + relative;
}

void ScratchFolder::write(const std::string& relative, const std::string& contents) const {
    std::ofstream(native(relative), std::ios::binary) << contents;
}

bool ScratchFolder::writeSparse(const std::string& relative, uint64_t size) const {
    int fd = ::open(native(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Extending by ftruncate writes no data, so a huge size needs hardly any disk space where the
    // file system supports holes.
    bool ok = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

void ScratchFolder::setModified(const std::string& relative, int64_t unixSeconds) const {
    // The first entry is the access time, the second the modification time; utimes sets both.
    timeval times[2] = {{static_cast<time_t>(unixSeconds), 0},
                        {static_cast<time_t>(unixSeconds), 0}};
    utimes(native(relative).c_str(), times);
}

void ScratchFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(native(relative));
}

void ScratchFolder::hide(const std::string&) const {}

} // namespace ZARN::test
