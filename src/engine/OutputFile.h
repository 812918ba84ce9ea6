#pragma once

#include "engine/OutputBufferedStream.h"
#include "engine/Status.h"
#include "platform/ReplacedFile.h"

#include <string>

namespace kestrel {

class OutputFileStream;

// An output file with a 262,144-byte write buffer in front of it. A file that is not appended to takes
// the place of its target only when it is closed; until then the target is as it was.
class OutputFile {
public:
    OutputFile() = default;
    // An output that was not closed is discarded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Status OpenFile(const std::string& utf8Path, bool append);
    // Writes every waiting byte and completes the file; fails when any write failed.
    Status Close();
    // Ends the output and leaves its target as it was.
    void Discard();

    IByteWriterWithPosition* Stream() const { return buffered_.get(); }
    const std::string& Path() const { return path_; }
    // The file the last Close put in place, to be removed when it must not stay after all.
    const platform::FileIdentity& Placed() const { return placed_; }

private:
    std::string path_;
    OutputFileStream* file_ = nullptr; // owned by buffered_
    std::unique_ptr<OutputBufferedStream> buffered_;
    platform::FileIdentity placed_;
};

} // namespace kestrel
