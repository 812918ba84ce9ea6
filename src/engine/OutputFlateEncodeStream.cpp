/*
 * Compresses what is written to it with zlib and passes the output to the target in chunks of at
 * most one buffer. Attach sets the target and may start an encoding, Write feeds it, and Finish, a
 * new Attach or the destructor ends it. The target therefore has to outlive an encoding in
 * progress.
 */
#include "engine/OutputFlateEncodeStream.h"

#include "base/TraceLog.h"

namespace kestrel {

OutputFlateEncodeStream::OutputFlateEncodeStream() : buffer_(kBufferSize) {}

OutputFlateEncodeStream::~OutputFlateEncodeStream() {
    FinishEncoding();
}

void OutputFlateEncodeStream::Attach(IByteWriterWithPosition* target, bool start) {
    // The old encoding ends before the target changes, so its last bytes and trailer reach the old
    // target.
    FinishEncoding();
    target_ = target;
    if (start && target_)
        StartEncoding();
}

void OutputFlateEncodeStream::StartEncoding() {
    // Zeroed allocator fields make deflateInit use zlib's own allocator.
    zlib_ = z_stream{};
    const int status = deflateInit(&zlib_, Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) {
        TRACE_LOG(
            "OutputFlateEncodeStream::StartEncoding, Unexpected failure in initializating flate library. "
            "status code = %d",
            status);
        return;
    }
    encoding_ = true;
}

bool OutputFlateEncodeStream::WriteOutBuffer(const char* operation) {
    // avail_out is the space left: 262000 left of 262144 means 144 bytes to write.
    const size_t produced = kBufferSize - zlib_.avail_out;
    if (produced == 0)
        return true;
    const size_t written = target_->Write(buffer_.data(), produced);
    if (written == produced)
        return true;
    TRACE_LOG(
        "OutputFlateEncodeStream::%s, Failed to write the desired amount of zlib bytes to underlying stream. "
        "supposed to write %lld, wrote %lld",
        operation, static_cast<long long>(produced), static_cast<long long>(written));
    return false;
}

size_t OutputFlateEncodeStream::Write(const uint8_t* bytes, size_t length) {
    if (!encoding_)
        return target_ ? target_->Write(bytes, length) : 0;
    zlib_.next_in = const_cast<Bytef*>(bytes);
    zlib_.avail_in = static_cast<uInt>(length);
    do {
        zlib_.next_out = buffer_.data();
        zlib_.avail_out = static_cast<uInt>(kBufferSize);
        const int status = deflate(&zlib_, Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
            TRACE_LOG(
                "OutputFlateEncodeStream::EncodeBufferAndWrite, failed to write zlib information. returned "
                "error code = %d",
                status);
            return 0;
        }
        if (!WriteOutBuffer("EncodeBufferAndWrite")) {
            deflateEnd(&zlib_);
            encoding_ = false;
            return 0;
        }
    } while (zlib_.avail_in > 0 || zlib_.avail_out == 0);
    return length;
}

bool OutputFlateEncodeStream::Finish() {
    return FinishEncoding();
}

bool OutputFlateEncodeStream::FinishEncoding() {
    if (!encoding_)
        return true;
    zlib_.next_in = nullptr;
    zlib_.avail_in = 0;
    int status = Z_OK;
    bool finished = false;
    do {
        zlib_.next_out = buffer_.data();
        zlib_.avail_out = static_cast<uInt>(kBufferSize);
        status = deflate(&zlib_, Z_FINISH);
        // Z_OK and Z_BUF_ERROR only mean that more output space is needed, so the loop calls again
        // with an emptied buffer.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            TRACE_LOG(
                "OutputFlateEncodeStream::FinalizeEncoding, failed to flush zlib information. returned error "
                "code = %d",
                status);
            break;
        }
        if (!WriteOutBuffer("FinalizeEncoding"))
            break;
        // Set only after the buffer went out, so true means that the target took the trailer as
        // well.
        finished = status == Z_STREAM_END;
    } while (!finished);
    deflateEnd(&zlib_);
    encoding_ = false;
    return finished;
}

} // namespace kestrel
