/*
 * Writes a file so that a regular target changes in one step. Open picks between writing in place
 * and a temporary file beside the target, the caller writes through File, and Commit flushes and
 * renames. Discard, also run by the destructor, removes a temporary file that was not committed.
 */
#include "ReplacedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kpdf {

namespace {

namespace fs = std::filesystem;

// The file a chain of symbolic links ends in; it need not exist yet.
fs::path EndOfLinks(fs::path path) {
    std::error_code error;
    // The limit of 40 hops ends a circle of links.
    for (int hop = 0; hop < 40 && fs::is_symlink(path, error); ++hop) {
        const fs::path named = fs::read_symlink(path, error);
        if (error)
            break;
        // A relative link counts from its own directory: /out/a.pdf naming scans/b.pdf gives
        // /out/scans/b.pdf.
        path = named.is_absolute() ? named : path.parent_path() / named;
    }
    return path;
}

// A new file beside target under a name nobody else has taken, made as fopen makes files (0666 less the
// umask); -1 when none can be made.
int CreateBeside(const fs::path& target, std::string& name) {
    std::random_device seed;
    std::mt19937 draw(seed());
    std::uniform_int_distribution<int> letter(0, 25);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(8, 'a');
        for (char& c : suffix)
            c = static_cast<char>('a' + letter(draw));
        // The same directory keeps the later rename within one file system. Cutting the name to
        // 200 leaves room for the dots and suffix.
        name = (target.parent_path() / ("." + target.filename().string().substr(0, 200) + "." + suffix))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        // Only a name already taken is worth another draw.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool ReplacedFile::Open(const std::string& path) {
    Discard();
    struct stat found {};
    int fd = -1;
    if (::stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
        if (!S_ISDIR(found.st_mode))
            fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
        const fs::path target = EndOfLinks(path);
        struct stat old {};
        const bool replacing = ::stat(target.c_str(), &old) == 0;
        // Only a regular file that could be opened for writing is replaced.
        const int probe =
            replacing && S_ISREG(old.st_mode) ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC) : -1;
        if (probe >= 0)
            ::close(probe);
        if ((replacing && probe < 0) || !target.has_filename() ||
            (fd = CreateBeside(target, temporary_)) < 0) {
            // Cleared so that Discard cannot unlink a file this object did not create.
            temporary_.clear();
            return false;
        }
        target_ = target.string();
        // Ownership comes first because changing it can clear mode bits; failing to change it is
        // tolerated.
        [[maybe_unused]] const bool owned = replacing && ::fchown(fd, old.st_uid, old.st_gid) == 0;
        if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file_) {
        if (fd >= 0)
            ::close(fd);
        Discard();
    }
    return file_ != nullptr;
}

bool ReplacedFile::Commit() {
    if (!file_)
        return false;
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // Synced before the rename, so the target's name does not come to stand for data not yet on
    // disk.
    if (!temporary_.empty())
        written = written && ::fsync(::fileno(file_)) == 0;
    // fclose stands first so that it runs even after a failed write.
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!temporary_.empty() && (!written || std::rename(temporary_.c_str(), target_.c_str()) != 0)) {
        Discard();
        return false;
    }
    // The temporary name no longer exists, so Discard must not try to remove it.
    temporary_.clear();
    return written;
}

void ReplacedFile::Discard() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool SaveFile(const std::string& path, const void* bytes, size_t length) {
    ReplacedFile file;
    if (!file.Open(path))
        return false;
    // An empty file needs no write, and bytes may then be null.
    const bool written = length == 0 || std::fwrite(bytes, 1, length, file.File()) == length;
    return written && file.Commit();
}

} // namespace kpdf
