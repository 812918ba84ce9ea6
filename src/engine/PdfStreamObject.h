#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/OutputFlateEncodeStream.h"
#include "engine/OutputStringBufferStream.h"

#include <memory>

namespace kestrel {

class DictionaryContext;
class EncryptionHelper;

// One PDF stream being written: callers write into Stream(); data is compressed first, then
// encrypted, then written to the output (indirect length) or collected (direct length).
class PdfStreamObject {
public:
    // lengthObject 0 means a direct length: the dictionary stays open and the data is collected.
    PdfStreamObject(IByteWriterWithPosition& output, bool compress, EncryptionHelper* encryption,
                    ObjectId lengthObject, DictionaryContext* openDictionary);
    ~PdfStreamObject();
    PdfStreamObject(const PdfStreamObject&) = delete;
    PdfStreamObject& operator=(const PdfStreamObject&) = delete;

    IByteWriterWithPosition* Stream() const { return writeStream_; }
    // Ends compression and encryption and measures the length.
    void FinishWrite();
    int64_t Length() const { return length_; }
    ObjectId LengthObject() const { return lengthObject_; }
    DictionaryContext* OpenDictionary() const { return openDictionary_; }
    // Direct length: copies the collected bytes to the output in 10 MiB pieces and frees them.
    void FlushBufferedData();

private:
    IByteWriterWithPosition& output_;
    ObjectId lengthObject_;
    DictionaryContext* openDictionary_;
    std::unique_ptr<OutputStringBufferStream> collected_;
    std::unique_ptr<IByteWriterWithPosition> encryptionStream_;
    std::unique_ptr<OutputFlateEncodeStream> flate_;
    IByteWriterWithPosition* writeStream_ = nullptr;
    int64_t startPosition_ = 0;
    int64_t length_ = 0;
    bool finished_ = false;
};

} // namespace kestrel
