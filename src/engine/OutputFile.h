#pragma once

#include "engine/OutputBufferedStream.h"
#include "engine/Status.h"

#include <string>

namespace kestrel {

class OutputFileStream;

// An output file with a 262,144-byte write buffer in front of it.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Status OpenFile(const std::string& utf8Path, bool append);
    Status Close();
    // Pushes every waiting byte to the operating system; fails when any write failed.
    Status Flush();

    IByteWriterWithPosition* Stream() const { return buffered_.get(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    OutputFileStream* file_ = nullptr; // owned by buffered_
    std::unique_ptr<OutputBufferedStream> buffered_;
};

} // namespace kestrel
