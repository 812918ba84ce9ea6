#include "platform/ReplacedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrel::platform {

namespace {

// Links are followed no deeper than the system itself follows them.
constexpr int kMaxLinks = 40;
// Room for the temporary name's dot and suffix within a file name of 255 bytes.
constexpr size_t kMaxNameInTemporary = 200;
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with its symbolic links followed to what the last one names (which need not exist yet).
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        // The size a link reports is only a hint (the system's own links report none).
        std::vector<char> named(std::max<size_t>(static_cast<size_t>(link.st_size), PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), named.data(), named.size());
        if (length <= 0 || static_cast<size_t>(length) >= named.size())
            break;
        const std::string next(named.data(), static_cast<size_t>(length));
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

// Eight letters and digits that another writer in the same folder is most unlikely to draw.
std::string UniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
        bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               static_cast<uint64_t>(::getpid()) << 32;
    bits += counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL;
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i, bits /= 62)
        suffix += kSymbols[bits % 62];
    return suffix;
}

FileIdentity IdentityOf(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    return {path, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// The replacement takes over the old file's mode; its owner too, as far as this process may give the
// file away (a group it does not belong to stays its own, under a mode no wider than the old one).
bool TakeOverAttributes(int fd, const struct stat& old) {
    [[maybe_unused]] const bool owned =
        ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The rename is part of the folder: written out too, where the system allows it.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void RemoveFileIfUnchanged(const FileIdentity& identity) {
    if (identity.path.empty())
        return;
    struct stat info {};
    if (::lstat(identity.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_dev) == identity.device &&
        static_cast<uint64_t>(info.st_ino) == identity.inode)
        ::unlink(identity.path.c_str());
}

ReplacedFile::~ReplacedFile() {
    Discard();
}

bool ReplacedFile::Open(const std::string& utf8Path) {
    Discard();
    placed_ = {};
    if (utf8Path.empty())
        return false;
    struct stat existing {};
    if (::stat(utf8Path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return !S_ISDIR(existing.st_mode) && OpenInPlace(utf8Path);
    return OpenBeside(FollowLinks(utf8Path));
}

bool ReplacedFile::OpenInPlace(const std::string& path) {
    // Neither created nor truncated: the device or FIFO is what it was, with new bytes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        ::close(fd);
        return false;
    }
    target_ = path;
    return true;
}

bool ReplacedFile::OpenBeside(const std::string& target) {
    const std::string name = NameOf(target);
    if (name.empty())
        return false;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode))
            return false;
        // Only a file this process may write is replaced, as only such a file could be opened for writing.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
    }
    const std::string prefix = FolderOf(target) + "/." + name.substr(0, kMaxNameInTemporary) + ".";
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
        temporary = prefix + UniqueSuffix();
        // 0666 through the umask (and a default ACL of the folder), as fopen creates files.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    temporary_ = IdentityOf(fd, temporary);
    if (!temporary_.path.empty() && (!replacing || TakeOverAttributes(fd, old)))
        stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary_ = {};
        return false;
    }
    target_ = target;
    return true;
}

bool ReplacedFile::Commit() {
    if (!stream_)
        return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (!temporary_.path.empty())
        written = written && ::fsync(::fileno(stream_)) == 0;
    written = std::fclose(stream_) == 0 && written;
    stream_ = nullptr;
    if (temporary_.path.empty())
        return written;
    if (!written || ::rename(temporary_.path.c_str(), target_.c_str()) != 0) {
        RemoveFileIfUnchanged(temporary_);
        temporary_ = {};
        return false;
    }
    SyncFolder(FolderOf(target_));
    placed_ = {target_, temporary_.device, temporary_.inode};
    temporary_ = {};
    return true;
}

void ReplacedFile::Discard() {
    if (stream_)
        std::fclose(stream_);
    stream_ = nullptr;
    RemoveFileIfUnchanged(temporary_);
    temporary_ = {};
}

} // namespace kestrel::platform
