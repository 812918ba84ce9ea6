/*
 * Reads a file forwards through a vector that fill() tops up, with start_ marking the first byte
 * not yet taken. taken_ counts bytes handed out, not bytes fetched, so remaining() includes what
 * still waits in the buffer. peek() and ahead() leave both counters' sum of unread data unchanged,
 * while read() drains the buffer before it turns to the file.
 */
#include "core/FileInput.h"

#include "core/Error.h"

#include <algorithm>
#include <cstring>

namespace kimg {
namespace {

constexpr size_t kBuffer = size_t(1) << 16;
// Pieces from this size on go from the file straight to their place (a row of a scan, say).
constexpr size_t kDirect = size_t(1) << 12;
constexpr long kMaxWholeFile = long(1) << 30;

} // namespace

FileInput::FileInput(const char* path) : file_(std::fopen(path, "rb")) {
    require(file_ != nullptr, Status::io);
    require(std::fseek(file_.get(), 0, SEEK_END) == 0, Status::io);
    const long size = std::ftell(file_.get());
    require(size >= 0, Status::io);
    require(std::fseek(file_.get(), 0, SEEK_SET) == 0, Status::io);
    size_ = size_t(size);
    // The file is read in large pieces by read() and readRest(); the stream's own buffer would only copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

void FileInput::fill(size_t count) {
    if (buffer_.size() - start_ >= count)
        return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + long(start_));
    start_ = 0;
    const size_t have = buffer_.size();
    // want is the total to hold, bytes already buffered included, which is why it can be compared
    // with remaining().
    const size_t want = std::min(std::max(count, kBuffer), remaining());
    if (want <= have)
        return;
    buffer_.resize(want);
    // A short read shrinks the buffer to what arrived, so callers must check how much they got.
    buffer_.resize(have + std::fread(buffer_.data() + have, 1, want - have, file_.get()));
}

int FileInput::peek() {
    fill(1);
    return start_ < buffer_.size() ? buffer_[start_] : -1;
}

ByteSpan FileInput::ahead(size_t count) {
    fill(count);
    // The span points into buffer_, so a later fill() may invalidate it.
    return ByteSpan{buffer_.data() + start_, std::min(count, buffer_.size() - start_)};
}

void FileInput::read(uint8_t* into, size_t count) {
    require(count <= remaining(), Status::corrupt);
    const size_t buffered = std::min(count, buffer_.size() - start_);
    if (buffered > 0)
        std::memcpy(into, buffer_.data() + start_, buffered);
    start_ += buffered;
    taken_ += buffered;
    const size_t rest = count - buffered;
    if (rest == 0)
        return;
    if (rest < kDirect) {
        fill(rest);
        require(buffer_.size() - start_ >= rest, Status::io);
        std::memcpy(into + buffered, buffer_.data() + start_, rest);
        start_ += rest;
    } else {
        // The buffer is used up by now, so the file position is exactly at the next byte wanted.
        require(std::fread(into + buffered, 1, rest, file_.get()) == rest, Status::io);
    }
    taken_ += rest;
}

std::unique_ptr<MappedBuffer> FileInput::readRest() {
    require(remaining() <= size_t(kMaxWholeFile), Status::tooLarge);
    auto bytes = std::make_unique<MappedBuffer>(remaining());
    read(bytes->data(), bytes->size());
    return bytes;
}

} // namespace kimg
