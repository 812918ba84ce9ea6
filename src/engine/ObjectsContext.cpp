/*
 * Writes the object syntax of a PDF file to one output stream: indirect objects, nested
 * dictionaries, strings, streams and the cross-reference table. Opening an object records its byte
 * offset in registry_, and WriteXrefTable turns those records into the table, so it has to run
 * after the objects it lists. Open dictionaries form a stack and end innermost first. A stream
 * goes from OpenStream or OpenRawStream through its PdfStreamObject to CloseStream, which also
 * ends the surrounding object; string encryption is suspended in between.
 */
#include "engine/ObjectsContext.h"

#include "base/TraceLog.h"
#include "engine/encryption/EncryptionHelper.h"

#include <cstdio>
#include <vector>

namespace kestrel {

ObjectsContext::~ObjectsContext() = default;

// Object offsets are read from output_ while tokens go through writer_, so both must point at the
// same stream. The stream is not owned.
void ObjectsContext::SetOutputStream(IByteWriterWithPosition* stream) {
    output_ = stream;
    writer_.SetStream(stream);
}

ObjectId ObjectsContext::OpenIndirectObject() {
    const ObjectId id = registry_.NewObjectId();
    OpenIndirectObject(id);
    return id;
}

Status ObjectsContext::OpenIndirectObject(ObjectId id) {
    // The position is taken before the first token, so the table entry points at the object number
    // itself. The header is written whatever the registry answers, and its status is returned at
    // the end.
    const Status marked = registry_.MarkObjectAsWritten(id, output_ ? output_->Position() : 0);
    writer_.PutInteger(id, TokenEnd::Space);
    writer_.PutInteger(0, TokenEnd::Space);
    writer_.PutKeyword("obj");
    if (encryption_ && encryption_->IsEncrypting())
        encryption_->EnterObject(id, 0);
    return marked;
}

void ObjectsContext::LeaveEncryptedObject() {
    if (encryption_ && encryption_->IsEncrypting())
        encryption_->LeaveObject();
}

void ObjectsContext::CloseIndirectObject() {
    writer_.PutKeyword("endobj");
    LeaveEncryptedObject();
}

DictionaryContext* ObjectsContext::OpenDictionary() {
    // The indent level is the stack size before the push: 0 for an outermost dictionary, 1 for one
    // opened inside it.
    dictionaries_.push_back(std::make_unique<DictionaryContext>(*this, dictionaries_.size()));
    writer_.PutKeyword("<<");
    return dictionaries_.back().get();
}

Status ObjectsContext::EndDictionary(DictionaryContext* dictionary) {
    if (dictionaries_.empty()) {
        TRACE_LOG(
            "ObjectsContext::EndDictionary, stack underflow. Trying to end a dictionary when there's no open "
            "dictionaries");
        return Status::Failure;
    }
    // Only the innermost dictionary may end, or a parent's >> would come out before its child's.
    // On failure nothing is written and the stack stays as it was.
    if (dictionaries_.back().get() != dictionary) {
        TRACE_LOG("ObjectsContext::EndDictionary, nesting violation. Trying to close a dictionary while one "
                  "of it's "
                  "children is still open. First End the children");
        return Status::Failure;
    }
    writer_.WriteRaw(std::string(dictionary->IndentLevel(), '\t'));
    writer_.PutKeyword(">>");
    // This destroys the dictionary, so the caller's pointer is dead from here on and the indent
    // had to be read before.
    dictionaries_.pop_back();
    return Status::Success;
}

void ObjectsContext::PutLiteralString(const std::string& bytes, TokenEnd end) {
    if (encryption_ && encryption_->ShouldEncrypt())
        writer_.PutLiteralString(encryption_->EncryptStringBytes(bytes), end);
    else
        writer_.PutLiteralString(bytes, end);
}

void ObjectsContext::PutBytesAsHex(const std::string& bytes, TokenEnd end) {
    if (encryption_ && encryption_->ShouldEncrypt())
        writer_.PutBytesAsHex(encryption_->EncryptStringBytes(bytes), end);
    else
        writer_.PutBytesAsHex(bytes, end);
}

void ObjectsContext::PutHexText(const std::string& hexDigits, TokenEnd end) {
    if (!encryption_ || !encryption_->ShouldEncrypt()) {
        writer_.PutHexText(hexDigits, end);
        return;
    }
    // Encryption works on bytes, so the digits are decoded in pairs and the encrypted result is
    // written as hex again: "4A" becomes 4 * 16 + 10 = 74.
    auto nibble = [](char digit) {
        if (digit >= '0' && digit <= '9')
            return digit - '0';
        if (digit >= 'a' && digit <= 'f')
            return digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F')
            return digit - 'A' + 10;
        return 0;
    };
    std::string bytes;
    for (size_t i = 0; i + 1 < hexDigits.size(); i += 2)
        bytes += static_cast<char>(nibble(hexDigits[i]) * 16 + nibble(hexDigits[i + 1]));
    writer_.PutBytesAsHex(encryption_->EncryptStringBytes(bytes), end);
}

void ObjectsContext::PutReference(ObjectId id, uint32_t generation, TokenEnd end) {
    writer_.PutInteger(id, TokenEnd::Space);
    writer_.PutInteger(generation, TokenEnd::Space);
    writer_.WriteRaw("R");
    writer_.PutSeparator(end);
}

std::unique_ptr<PdfStreamObject> ObjectsContext::OpenStream(DictionaryContext* dictionary,
                                                            bool directLength) {
    return StartStream(dictionary, compressStreams_, directLength);
}

std::unique_ptr<PdfStreamObject> ObjectsContext::OpenRawStream(DictionaryContext* dictionary,
                                                               std::optional<int64_t> knownLength) {
    // Encryption may change the length (AES adds a vector and padding): then the length is measured.
    if (!knownLength || (encryption_ && encryption_->ShouldEncrypt()))
        return StartStream(dictionary, false, false);
    if (!dictionary)
        dictionary = OpenDictionary();
    if (dictionary->WriteKey("Length") == Status::Success)
        dictionary->PutIntegerValue(*knownLength);
    // With the length already in it, the dictionary can end before any data arrives.
    EndDictionary(dictionary);
    writer_.PutKeyword("stream");
    auto stream = std::make_unique<PdfStreamObject>(*output_, false, nullptr, 0, nullptr);
    // The declared length steers CloseStream into its first branch, which checks it against the
    // bytes really written.
    stream->DeclareLength(*knownLength);
    if (encryption_ && encryption_->IsEncrypting())
        encryption_->SuspendStringEncryption();
    return stream;
}

// The length is known only after the data, which is solved in two ways. An indirect length
// reserves an object number, refers to it and ends the dictionary, so the data can follow at once.
// A direct length leaves the dictionary open and hands it to the stream; CloseStream then adds
// Length and writes the stream keyword.
std::unique_ptr<PdfStreamObject> ObjectsContext::StartStream(DictionaryContext* dictionary, bool compress,
                                                             bool directLength) {
    if (!dictionary)
        dictionary = OpenDictionary();
    if (compress && dictionary->WriteKey("Filter") == Status::Success)
        dictionary->PutNameValue("FlateDecode");
    ObjectId lengthObject = 0;
    if (!directLength) {
        lengthObject = NewObjectId();
        if (dictionary->WriteKey("Length") == Status::Success)
            dictionary->PutNewObjectReferenceValue(lengthObject);
        EndDictionary(dictionary);
        writer_.PutKeyword("stream");
    }
    auto stream = std::make_unique<PdfStreamObject>(*output_, compress, encryption_, lengthObject,
                                                    directLength ? dictionary : nullptr);
    // CloseStream resumes under the same condition, so the encryption state must not be switched
    // while a stream is open.
    if (encryption_ && encryption_->IsEncrypting())
        encryption_->SuspendStringEncryption();
    return stream;
}

Status ObjectsContext::CloseStream(PdfStreamObject& stream) {
    // The data is finished first because every branch below relies on the final Length().
    stream.FinishWrite();
    if (encryption_ && encryption_->IsEncrypting())
        encryption_->ResumeStringEncryption();
    Status status = Status::Success;
    if (stream.DeclaredLength()) {
        writer_.PutLineEnd();
        writer_.PutKeyword("endstream");
        CloseIndirectObject();
        // The object is already closed here, so a wrong length is reported without leaving the
        // output in the middle of an object.
        if (stream.Length() == *stream.DeclaredLength())
            return Status::Success;
        TRACE_LOG("ObjectsContext::CloseStream, the stream holds %lld bytes where %lld were declared",
                  static_cast<long long>(stream.Length()), static_cast<long long>(*stream.DeclaredLength()));
        return Status::Failure;
    }
    if (stream.OpenDictionary()) {
        // The dictionary is still open and the data held back: Length and >> have to come out
        // first, then the stream keyword, then the data.
        DictionaryContext* dictionary = stream.OpenDictionary();
        if (dictionary->WriteKey("Length") == Status::Success)
            dictionary->PutIntegerValue(stream.Length());
        status = EndDictionary(dictionary);
        writer_.PutKeyword("stream");
        stream.FlushBufferedData();
        writer_.PutLineEnd();
        writer_.PutKeyword("endstream");
        CloseIndirectObject();
        return status;
    }
    writer_.PutLineEnd();
    writer_.PutKeyword("endstream");
    CloseIndirectObject();
    // Indirect objects cannot nest, so the length object opens only after the stream's object has
    // closed. It uses the number reserved in StartStream.
    status = OpenIndirectObject(stream.LengthObject());
    writer_.PutInteger(stream.Length(), TokenEnd::NewLine);
    CloseIndirectObject();
    return status;
}

Status ObjectsContext::WriteXrefTable(int64_t& tablePosition) {
    tablePosition = output_ ? output_->Position() : 0;
    writer_.PutKeyword("xref");
    const size_t count = registry_.Count();
    // For each entry, the next free entry above it (0 when none), found in one backward pass.
    std::vector<size_t> nextFreeAbove(count, 0);
    // Going down, each slot takes the nearest free id above it. With 5 entries of which 0, 2 and 4
    // are free, slots 0 to 4 become 2, 2, 4, 4, 0, so the free list runs 0, 2, 4 and back to 0.
    for (size_t id = count; id-- > 1;) {
        const auto* entry = registry_.Find(static_cast<ObjectId>(id));
        nextFreeAbove[id - 1] = (!entry->inUse && entry->inXref) ? id : nextFreeAbove[id];
    }
    size_t first = 0;
    while (first < count) {
        if (!registry_.Find(static_cast<ObjectId>(first))->inXref) {
            ++first;
            continue;
        }
        // Each unbroken run of listed ids becomes a subsection headed by its first id and its
        // size. If ids 0 to 2 and 5 are listed out of 6, the headers are "0 3" and "5 1".
        size_t end = first;
        while (end < count && registry_.Find(static_cast<ObjectId>(end))->inXref)
            ++end;
        writer_.PutInteger(static_cast<long long>(first), TokenEnd::Space);
        writer_.PutInteger(static_cast<long long>(end - first), TokenEnd::NewLine);
        for (size_t id = first; id < end; ++id) {
            const auto* entry = registry_.Find(static_cast<ObjectId>(id));
            char line[64];
            if (entry->inUse) {
                // A number handed out for an object that was not written has no offset to give, so
                // the table stops here, with part of it already out.
                if (!entry->written) {
                    TRACE_LOG(
                        "ObjectsContext::WriteXrefTable, Unexpected Failure. Object of ID = %ld was not "
                        "registered as written. probably means it was not written",
                        static_cast<long>(id));
                    return Status::Failure;
                }
                std::snprintf(line, sizeof line, "%010lld %05ld n\r\n",
                              static_cast<long long>(entry->position), static_cast<long>(entry->generation));
            } else {
                std::snprintf(line, sizeof line, "%010ld %05ld f\r\n", static_cast<long>(nextFreeAbove[id]),
                              static_cast<long>(entry->generation));
            }
            // The format fixes an entry at 20 bytes so that readers can seek to it by number: 10
            // digits, space, 5 digits, space, letter, CR, LF.
            writer_.WriteRaw(reinterpret_cast<const uint8_t*>(line), 20);
        }
        first = end;
    }
    return Status::Success;
}

// The output stream, encryption and compression setting stay in force for the next document.
// Dictionaries still open are destroyed, and pointers to them with them.
void ObjectsContext::ResetForNewDocument() {
    registry_.Reset();
    subsetPrefix_.Reset();
    dictionaries_.clear();
}

} // namespace kestrel
