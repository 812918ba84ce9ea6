#include "ReplacedFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kpdfr {
namespace {

constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;
// Leaves room for the dot and suffix of the temporary name in a 255-byte file name.
constexpr size_t kKeptNameBytes = 200;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the chain of symbolic links at path ends in (a name that need not exist yet).
std::string LinkEnd(std::string path) {
    char named[PATH_MAX + 1];
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        ssize_t length = readlink(path.c_str(), named, sizeof named);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof named) {
            break;
        }
        std::string next(named, static_cast<size_t>(length));
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

// A name of its own beside target: created here, with 0666 through the umask as fopen would create it.
int CreateBeside(const std::string& target, std::string& temporary) {
    std::string name = target.substr(target.rfind('/') + 1);
    std::string prefix = FolderOf(target) + "/." + name.substr(0, kKeptNameBytes) + ".";
    std::random_device entropy;
    std::mt19937_64 draw((static_cast<uint64_t>(entropy()) << 32) ^ entropy() ^
                         static_cast<uint64_t>(getpid()));
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = prefix;
        for (int i = 0; i < 8; ++i) {
            temporary += kSymbols[draw() % (sizeof kSymbols - 1)];
        }
        // Read and write: libtiff reads back what it wrote.
        int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

bool ReplacedFile::Open(const char* path) {
    Discard();
    if (path == nullptr || *path == '\0') {
        return false;
    }
    struct stat found {};
    int fd = -1;
    if (stat(path, &found) == 0 && !S_ISREG(found.st_mode)) {
        // A device or FIFO: neither created nor truncated nor ever removed.
        fd = S_ISDIR(found.st_mode) ? -1 : open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        target_ = path;
    } else {
        std::string target = LinkEnd(path);
        struct stat old {};
        bool replacing = stat(target.c_str(), &old) == 0;
        if (replacing) {
            // Only a regular file this process could open for writing is replaced.
            int probe = S_ISREG(old.st_mode) ? open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
            if (probe < 0) {
                return false;
            }
            close(probe);
        }
        if (target.back() == '/' || (fd = CreateBeside(target, temporary_)) < 0) {
            temporary_.clear();
            return false;
        }
        target_ = target;
        if (replacing) {
            [[maybe_unused]] bool owned = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                                          fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
            if (fchmod(fd, old.st_mode & 07777) != 0) {
                close(fd);
                fd = -1;
            }
        }
    }
    file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (file_ == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        Discard();
        return false;
    }
    return true;
}

bool ReplacedFile::Commit() {
    if (file_ == nullptr) {
        return false;
    }
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!temporary_.empty()) {
        written = written && fsync(fileno(file_)) == 0;
    }
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!temporary_.empty() && (!written || std::rename(temporary_.c_str(), target_.c_str()) != 0)) {
        Discard();
        return false;
    }
    temporary_.clear();
    return written;
}

void ReplacedFile::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace kpdfr
