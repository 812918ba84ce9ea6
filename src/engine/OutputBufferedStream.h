#pragma once

#include "base/IByteWriter.h"

#include <memory>
#include <vector>

namespace kestrel {

// Collects small writes in a fixed buffer in front of a target it owns; large writes go straight
// through in whole multiples of the buffer size.
class OutputBufferedStream : public IByteWriterWithPosition {
public:
    static constexpr size_t kDefaultCapacity = 262144;

    OutputBufferedStream(std::unique_ptr<IByteWriterWithPosition> target, size_t capacity = kDefaultCapacity);
    ~OutputBufferedStream() override;
    OutputBufferedStream(const OutputBufferedStream&) = delete;
    OutputBufferedStream& operator=(const OutputBufferedStream&) = delete;

    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;
    // Writes the waiting bytes to the target; false when the target took fewer.
    bool Flush();

    size_t BufferedBytes() const { return used_; }
    IByteWriterWithPosition* Target() const { return target_.get(); }

private:
    std::unique_ptr<IByteWriterWithPosition> target_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
};

} // namespace kestrel
