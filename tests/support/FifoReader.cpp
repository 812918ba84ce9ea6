#include "FifoReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kpdftest {

FifoReader::FifoReader(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        return;
    // Open without waiting for a writer: a writer's open then finds its reader.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0)
        thread_ = std::thread([this] { Read(); });
}

FifoReader::~FifoReader() {
    Finish();
}

void FifoReader::Read() {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            bytes_.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // No writer: either none has come yet, or the last one has gone.
        if (got == 0 && finishing_)
            return;
        if (got < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd wait{fd_, POLLIN, 0};
        ::poll(&wait, 1, 10);
        if (got == 0)
            ::usleep(1000);
    }
}

std::string FifoReader::Finish() {
    finishing_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    return bytes_;
}

bool MakeFullDevice(const std::string& path) {
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        return false;
    if (::mknod(path.c_str(), S_IFCHR | 0666, full.st_rdev) != 0)
        return false;
    // A folder on a file system mounted without devices holds the node but does not open it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace kpdftest
