#pragma once
// Every descriptor the process may still open, taken for a test: a passing lack of resources.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ZARN::test {

// Takes every descriptor the process may still open, under a soft limit lowered so that there
// are few, and gives them and the limit back at the end.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        if (getrlimit(RLIMIT_NOFILE, &saved) != 0) {
            return;
        }
        rlimit lowered = saved;
        if (lowered.rlim_cur > 256) {
            lowered.rlim_cur = 256;
        }
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
            return;
        }
        limitLowered = true;
        for (rlim_t i = 0; i <= lowered.rlim_cur; ++i) {
            int fd = fcntl(0, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                exhausted = errno == EMFILE;
                break;
            }
            held.push_back(fd);
        }
    }
    ~DescriptorsExhausted() {
        for (int fd : held) {
            close(fd);
        }
        if (limitLowered) {
            setrlimit(RLIMIT_NOFILE, &saved);
        }
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    bool isExhausted() const { return exhausted; }

private:
    rlimit saved{};
    bool limitLowered = false;
    bool exhausted = false;
    std::vector<int> held;
};

} // namespace ZARN::test
