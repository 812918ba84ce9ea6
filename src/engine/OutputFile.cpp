/*
 * Runs one output file at a time through a buffer that owns the file stream. Close flushes the
 * buffer, then completes the file; Discard, also run by the destructor, drops the output instead.
 */
#include "engine/OutputFile.h"

#include "base/TraceLog.h"
#include "engine/OutputFileStream.h"

namespace kestrel {

OutputFile::~OutputFile() {
    Discard();
}

Status OutputFile::OpenFile(const std::string& utf8Path, bool append) {
    if (buffered_ && Failed(Close())) {
        TRACE_LOG("OutputFile::OpenFile, Unexpected Failure. Couldn't close previously open file - %s",
                  path_.c_str());
        return Status::Failure;
    }
    auto file = std::make_unique<OutputFileStream>();
    if (Failed(file->Open(utf8Path, append))) {
        TRACE_LOG("OutputFile::OpenFile, Unexpected Failure. Cannot open file for writing - %s",
                  utf8Path.c_str());
        return Status::Failure;
    }
    // The raw pointer is taken before ownership moves into the buffer, because Close and Discard
    // need calls the buffer does not offer.
    file_ = file.get();
    buffered_ = std::make_unique<OutputBufferedStream>(std::move(file));
    path_ = utf8Path;
    return Status::Success;
}

Status OutputFile::Close() {
    if (!buffered_)
        return Status::Success;
    const bool flushed = buffered_->Flush();
    // After a failed flush the file is not completed; destroying it through buffered_ below
    // discards it. placed_ must be read before that.
    const Status closed = flushed ? file_->Close() : Status::Failure;
    placed_ = file_->Placed();
    buffered_.reset();
    file_ = nullptr;
    return closed;
}

void OutputFile::Discard() {
    if (!buffered_)
        return;
    // The file goes first: the buffer's last bytes then have nowhere to go.
    file_->Discard();
    buffered_.reset();
    file_ = nullptr;
}

} // namespace kestrel
