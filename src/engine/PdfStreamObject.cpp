/*
 * Builds the chain of streams that one PDF stream's data passes through and measures what comes
 * out at its end. The constructor links the chain from the output backwards, FinishWrite closes it
 * from the front, and FlushBufferedData then delivers data that was held back.
 */
#include "engine/PdfStreamObject.h"

#include "engine/encryption/EncryptionHelper.h"

#include <algorithm>

namespace kestrel {

namespace {
constexpr size_t kFlushChunk = 10485760;
}

PdfStreamObject::PdfStreamObject(IByteWriterWithPosition& output, bool compress, EncryptionHelper* encryption,
                                 ObjectId lengthObject, DictionaryContext* openDictionary)
    : output_(output), lengthObject_(lengthObject), openDictionary_(openDictionary) {
    IByteWriterWithPosition* sink = &output_;
    if (openDictionary_) {
        collected_ = std::make_unique<OutputStringBufferStream>();
        sink = collected_.get();
    }
    // Taken before the encryption stream exists, so whatever that stream writes while being
    // created counts towards the length.
    startPosition_ = sink->Position();
    if (encryption && encryption->ShouldEncrypt()) {
        encryptionStream_ = encryption->CreateEncryptionStream(*sink);
        if (encryptionStream_)
            sink = encryptionStream_.get();
    }
    if (compress) {
        flate_ = std::make_unique<OutputFlateEncodeStream>();
        flate_->Attach(sink, true);
        sink = flate_.get();
    }
    writeStream_ = sink;
}

PdfStreamObject::~PdfStreamObject() {
    FinishWrite();
}

// Compression ends first because its last bytes still have to pass through encryption; only then
// is the length final. Later calls, including the destructor's, do nothing. Stream() must not be
// used afterwards, as it may point to the freed encryption stream.
void PdfStreamObject::FinishWrite() {
    if (finished_)
        return;
    finished_ = true;
    if (flate_)
        flate_->Attach(nullptr, false);
    encryptionStream_.reset();
    length_ = collected_ ? collected_->Position() : output_.Position() - startPosition_;
}

// Call it after FinishWrite, or the tail of the data is missing.
void PdfStreamObject::FlushBufferedData() {
    if (!collected_)
        return;
    const std::string& bytes = collected_->Bytes();
    for (size_t offset = 0; offset < bytes.size(); offset += kFlushChunk) {
        const size_t piece = std::min(kFlushChunk, bytes.size() - offset);
        output_.Write(reinterpret_cast<const uint8_t*>(bytes.data()) + offset, piece);
    }
    collected_->Release();
}

} // namespace kestrel
