#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/IByteWriter.h"
#include "engine/encryption/EncryptDictionaryValues.h"
#include "engine/encryption/EncryptionStream.h"
#include "engine/encryption/SecurityParameters.h"

namespace kestrel {

// The standard security handler of one document: derives the keys once, then encrypts the strings and
// streams of each indirect object with that object's key. It never logs passwords or keys.
//
// How a writer drives it:
// - StartEncryption before the first object, with the first /ID string the trailer will carry (or a source
//   of it, asked when the first object is entered).
// - EnterObject when an indirect object is opened, LeaveObject once when it is closed.
// - At the start of a stream's data, CreateEncryptionStream below the compressor, then suspend string
//   encryption until the data ends (the stream is encrypted as a whole); destroy the stream to flush it.
// - Suspend around the Encrypt dictionary, the trailer and a cross-reference stream, which stay plain.
// - Write DictionaryValues() as the Encrypt dictionary (the tests' StandardSecurityCheck reads it back).
class EncryptionHelper {
public:
    // pdfVersion as a number like 1.4. Passwords are bytes, in PDFDocEncoding as revisions 2 to 4 define
    // them (readers convert what is typed to it); only the first 32 count. fileIdentifierPart: the first
    // /ID string of the trailer (16 bytes).
    void StartEncryption(double pdfVersion, const std::string& userPassword, const std::string& ownerPassword,
                         uint32_t permissionFlags, const std::string& fileIdentifierPart);
    // The same with the identifier asked of fileIdentifier when the first object is entered, so that it
    // may depend on what the document holds by then. Until then the key and the user value are empty.
    void StartEncryption(double pdfVersion, const std::string& userPassword, const std::string& ownerPassword,
                         uint32_t permissionFlags, std::function<std::string()> fileIdentifier);
    // Vectors derived from the key and a running count instead of random ones: the same document then
    // encrypts to the same bytes. They still never repeat within the document and cannot be told
    // without the key, but two documents with the same key and identifier get the same vectors.
    void UseDerivedVectors() { derivedVectors_ = true; }
    bool IsEncrypting() const;
    // Encrypting, inside an indirect object, and string encryption not suspended.
    bool ShouldEncrypt() const;

    // Objects nest (a stream's length object may be written while it is open): the innermost key is current.
    // Calls balance even while suspended, so every LeaveObject removes the key its EnterObject added.
    void EnterObject(uint32_t objectNumber, uint32_t generation);
    void LeaveObject();
    // A counter: strings are encrypted only when every suspension has been resumed.
    void SuspendStringEncryption();
    void ResumeStringEncryption();

    // RC4 of plain, or a fresh random vector + AES-128-CBC + PKCS#7 padding, with the current object key.
    // plain unchanged when ShouldEncrypt() is false.
    std::string EncryptStringBytes(const std::string& plain);
    // A stream that encrypts everything written through it with the current object key and writes to
    // target (not owned; must outlive the stream). Destruction writes what is held back; the object is an
    // EncryptionStream, whose Finish() does it earlier and reports whether the target took every byte.
    // Null when ShouldEncrypt() is false.
    std::unique_ptr<IByteWriterWithPosition> CreateEncryptionStream(IByteWriterWithPosition& target);

    // Complete once the keys are derived (at once, or when the first object was entered).
    EncryptDictionaryValues DictionaryValues() const;
    const std::string& DocumentKey() const;
    const std::string& FileIdentifierPart() const;

private:
    std::string NewInitialisationVector();
    void DeriveKeys();

    bool encrypting_ = false;
    int suspensions_ = 0;
    SecurityParameters parameters_;
    std::string ownerValue_;
    std::string userValue_;
    int32_t permissionValue_ = 0;
    std::string fileIdentifierPart_;
    // Until the keys are derived: the identifier's source and the user password they need.
    std::function<std::string()> pendingIdentifier_;
    std::string pendingUserPassword_;
    std::string documentKey_;
    std::vector<std::string> objectKeys_;
    uint64_t vectorsMade_ = 0;
    bool derivedVectors_ = false;
};

} // namespace kestrel
