#pragma once

#include "base/IByteWriter.h"
#include "engine/Status.h"
#include "platform/ReplacedFile.h"

#include <cstdio>
#include <string>

namespace kestrel {

// An operating-system file, written through stdio. Appending writes at the end of the file as it is (a
// log); otherwise the output replaces its target only when it is closed (see platform::ReplacedFile).
class OutputFileStream : public IByteWriterWithPosition {
public:
    OutputFileStream() = default;
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    Status Open(const std::string& utf8Path, bool append);
    // Ends the output, putting a replacing file in place; -1 when a write, the flush or the close failed.
    Status Close();
    // Ends the output and leaves the target as it was (an appended file keeps what it was given).
    void Discard();
    bool IsOpen() const { return file_ != nullptr; }
    // The file Close put in place (none for an appended file or an output written in place).
    const platform::FileIdentity& Placed() const { return replaced_.Placed(); }

    size_t Write(const uint8_t* bytes, size_t length) override;
    // The offset the file was opened at plus the bytes written since: a FIFO has no offset to ask for.
    int64_t Position() const override;

private:
    FILE* file_ = nullptr; // the appended file, or replaced_'s stream
    platform::ReplacedFile replaced_;
    int64_t start_ = 0;
    int64_t written_ = 0;
};

} // namespace kestrel
