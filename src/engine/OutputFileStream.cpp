#include "engine/OutputFileStream.h"

#include "platform/Files.h"

namespace kestrel {

OutputFileStream::~OutputFileStream() {
    Close();
}

Status OutputFileStream::Open(const std::string& utf8Path, bool append) {
    Close();
    file_ = platform::OpenFile(utf8Path, append ? "ab" : "wb");
    if (!file_)
        return Status::Failure;
    std::fseek(file_, 0, SEEK_END);
    return Status::Success;
}

Status OutputFileStream::Close() {
    if (!file_)
        return Status::Success;
    const int result = std::fclose(file_);
    file_ = nullptr;
    return result == 0 ? Status::Success : Status::Failure;
}

Status OutputFileStream::Flush() {
    return file_ && (std::fflush(file_) != 0 || std::ferror(file_)) ? Status::Failure : Status::Success;
}

size_t OutputFileStream::Write(const uint8_t* bytes, size_t length) {
    if (!file_ || length == 0)
        return 0;
    return std::fwrite(bytes, 1, length, file_);
}

int64_t OutputFileStream::Position() const {
    return file_ ? static_cast<int64_t>(ftello(file_)) : 0;
}

} // namespace kestrel
