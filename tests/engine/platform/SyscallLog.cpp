/*
 * Records fsync and rename calls in one process-wide list, then forwards them to the real
 * functions, whose result goes back to the caller unchanged.
 */
#include "SyscallLog.h"

#include <unistd.h>
#include <climits>
#include <string>

namespace platformtest {

std::vector<std::string>& SyscallLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace platformtest

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminator, so its return value sets the string's length; a failed lookup
    // logs an empty path.
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    platformtest::SyscallLog().push_back("fsync " + std::string(path, n > 0 ? static_cast<size_t>(n) : 0));
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    platformtest::SyscallLog().push_back(std::string("rename ") + from + " -> " + to);
    return __real_rename(from, to);
}
}
