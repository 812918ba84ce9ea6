#pragma once

#include "engine/DictionaryContext.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/PdfStreamObject.h"
#include "engine/PrimitiveWriter.h"
#include "engine/UppercaseSequence.h"

#include <memory>
#include <optional>
#include <vector>

namespace kestrel {

class EncryptionHelper;

// The object layer: indirect objects, dictionaries, streams, and the cross-reference table.
class ObjectsContext {
public:
    ObjectsContext() = default;
    ~ObjectsContext();
    ObjectsContext(const ObjectsContext&) = delete;
    ObjectsContext& operator=(const ObjectsContext&) = delete;

    void SetOutputStream(IByteWriterWithPosition* stream);
    IByteWriterWithPosition* OutputStream() const { return output_; }
    PrimitiveWriter& Writer() { return writer_; }
    IndirectObjectsReferenceRegistry& Registry() { return registry_; }
    void SetCompressStreams(bool compress) { compressStreams_ = compress; }
    bool CompressStreams() const { return compressStreams_; }
    void SetEncryption(EncryptionHelper* encryption) { encryption_ = encryption; }
    EncryptionHelper* Encryption() const { return encryption_; }

    ObjectId NewObjectId() { return registry_.NewObjectId(); }
    ObjectId OpenIndirectObject();
    Status OpenIndirectObject(ObjectId id);
    void CloseIndirectObject();

    DictionaryContext* OpenDictionary();
    Status EndDictionary(DictionaryContext* dictionary);
    size_t OpenDictionaryCount() const { return dictionaries_.size(); }

    // String writers that encrypt inside indirect objects when encryption is on.
    void PutLiteralString(const std::string& bytes, TokenEnd end = TokenEnd::Space);
    void PutBytesAsHex(const std::string& bytes, TokenEnd end = TokenEnd::Space);
    void PutHexText(const std::string& hexDigits, TokenEnd end = TokenEnd::Space);
    void PutReference(ObjectId id, uint32_t generation = 0, TokenEnd end = TokenEnd::Space);

    // A stream in the current indirect object; the dictionary (opened here when null) gets Filter and
    // Length. Indirect lengths write straight through; direct lengths collect the data.
    std::unique_ptr<PdfStreamObject> OpenStream(DictionaryContext* dictionary = nullptr,
                                                bool directLength = false);
    // For data that is already encoded: no Filter, no compression. With the data's length known in
    // advance (and no encryption changing it), /Length is written directly and no length object is made.
    std::unique_ptr<PdfStreamObject> OpenRawStream(DictionaryContext* dictionary = nullptr,
                                                   std::optional<int64_t> knownLength = std::nullopt);
    // Ends the stream and its indirect object (and writes the length object for indirect lengths).
    Status CloseStream(PdfStreamObject& stream);

    Status WriteXrefTable(int64_t& tablePosition);
    std::string NextSubsetPrefix() { return subsetPrefix_.GetNextValue(); }
    // Forgets everything of the finished document.
    void ResetForNewDocument();

private:
    std::unique_ptr<PdfStreamObject> StartStream(DictionaryContext* dictionary, bool compress,
                                                 bool directLength);
    void LeaveEncryptedObject();

    IByteWriterWithPosition* output_ = nullptr;
    PrimitiveWriter writer_;
    IndirectObjectsReferenceRegistry registry_;
    bool compressStreams_ = true;
    std::vector<std::unique_ptr<DictionaryContext>> dictionaries_;
    EncryptionHelper* encryption_ = nullptr;
    UppercaseSequence subsetPrefix_;
};

} // namespace kestrel
