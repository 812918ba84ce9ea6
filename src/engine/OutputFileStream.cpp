/*
 * Writes a file through stdio in one of two modes: appending to the file itself, or writing to the
 * stream of replaced_, which Close commits and Discard gives up. Comparing file_ with that stream
 * tells the modes apart.
 */
#include "engine/OutputFileStream.h"

#include "platform/Files.h"

#include <algorithm>

namespace kestrel {

OutputFileStream::~OutputFileStream() {
    Discard();
}

Status OutputFileStream::Open(const std::string& utf8Path, bool append) {
    Discard();
    start_ = written_ = 0;
    if (!append) {
        file_ = replaced_.Open(utf8Path) ? replaced_.Stream() : nullptr;
        return file_ ? Status::Success : Status::Failure;
    }
    file_ = platform::OpenFile(utf8Path, "ab");
    if (!file_)
        return Status::Failure;
    std::fseek(file_, 0, SEEK_END);
    // ftello gives -1 where there is no offset, as on a FIFO; counting then starts at 0.
    start_ = std::max<int64_t>(0, ftello(file_));
    return Status::Success;
}

Status OutputFileStream::Close() {
    if (!file_)
        return Status::Success;
    FILE* file = file_;
    file_ = nullptr;
    if (file == replaced_.Stream())
        return replaced_.Commit() ? Status::Success : Status::Failure;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    // fclose stands first in the condition so that the file is closed even when the flush failed.
    return std::fclose(file) == 0 && flushed ? Status::Success : Status::Failure;
}

void OutputFileStream::Discard() {
    // Only the appended file is closed here; the other stream belongs to replaced_.
    if (file_ && file_ != replaced_.Stream())
        std::fclose(file_);
    file_ = nullptr;
    replaced_.Discard();
}

size_t OutputFileStream::Write(const uint8_t* bytes, size_t length) {
    if (!file_ || length == 0)
        return 0;
    const size_t written = std::fwrite(bytes, 1, length, file_);
    written_ += static_cast<int64_t>(written);
    return written;
}

int64_t OutputFileStream::Position() const {
    return file_ ? start_ + written_ : 0;
}

} // namespace kestrel
