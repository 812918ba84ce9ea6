#pragma once

#include "engine/IByteWriter.h"
#include "engine/Status.h"

#include <cstdio>
#include <string>

namespace kestrel {

// An operating-system file, written through stdio.
class OutputFileStream : public IByteWriterWithPosition {
public:
    OutputFileStream() = default;
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    Status Open(const std::string& utf8Path, bool append);
    Status Close();
    Status Flush();
    bool IsOpen() const { return file_ != nullptr; }

    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;

private:
    FILE* file_ = nullptr;
};

} // namespace kestrel
