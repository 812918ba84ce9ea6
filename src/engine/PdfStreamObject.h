#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/OutputFlateEncodeStream.h"
#include "engine/OutputStringBufferStream.h"

#include <memory>
#include <optional>

namespace kestrel {

class DictionaryContext;
class EncryptionHelper;

// One PDF stream being written: callers write into Stream(); data is compressed first, then
// encrypted, then written to the output (indirect length) or collected (direct length).
class PdfStreamObject {
public:
    // A length object, or an open dictionary (direct length: the data is collected until the length is
    // known), or neither (the length was declared in advance: the data goes straight to the output).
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
    void DeclareLength(int64_t length) { declaredLength_ = length; }
    const std::optional<int64_t>& DeclaredLength() const { return declaredLength_; }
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
    std::optional<int64_t> declaredLength_;
    bool finished_ = false;
};

} // namespace kestrel
