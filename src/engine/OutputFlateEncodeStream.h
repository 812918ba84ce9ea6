#pragma once

#include "base/IByteWriter.h"

#include <vector>
#include <zlib.h>

namespace kestrel {

// Deflates (zlib format, as FlateDecode expects) everything written to it into a target it does
// not own; passes bytes through unchanged while not encoding.
class OutputFlateEncodeStream : public IByteWriterWithPosition {
public:
    static constexpr size_t kBufferSize = 262144;

    OutputFlateEncodeStream();
    ~OutputFlateEncodeStream() override;
    OutputFlateEncodeStream(const OutputFlateEncodeStream&) = delete;
    OutputFlateEncodeStream& operator=(const OutputFlateEncodeStream&) = delete;

    // Finishes any encoding in progress, then writes to target, encoding when start is set.
    void Attach(IByteWriterWithPosition* target, bool start);
    // Finishes the encoding in progress: the rest of the data and the zlib trailer. False when they
    // could not be written.
    bool Finish();
    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override { return target_ ? target_->Position() : 0; }

private:
    void StartEncoding();
    bool FinishEncoding();
    bool WriteOutBuffer(const char* operation);

    IByteWriterWithPosition* target_ = nullptr;
    std::vector<uint8_t> buffer_;
    z_stream zlib_{};
    bool encoding_ = false;
};

} // namespace kestrel
