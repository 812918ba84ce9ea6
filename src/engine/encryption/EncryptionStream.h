#pragma once

#include "base/IByteWriter.h"

namespace kestrel {

// A stream that encrypts what is written through it and passes the result to another stream.
// Position() reports the position of that stream, where encrypted bytes land.
class EncryptionStream : public IByteWriterWithPosition {
public:
    // Writes whatever the cipher still holds (for AES the padded last block). Later calls do nothing.
    // False when the stream below did not take every byte, now or earlier. The destructor calls it.
    virtual bool Finish() = 0;
};

} // namespace kestrel
