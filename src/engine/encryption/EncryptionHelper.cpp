/*
 * Keeps the encryption state of one document and applies RC4 or AES to its strings and streams, as
 * the chosen parameters say. Starting computes the owner value at once; the document key and user
 * value follow when the file identifier is asked for. Entering an object pushes its key on a stack
 * and leaving pops it. Strings and new streams use the top key, and pass unencrypted when
 * ShouldEncrypt says no.
 */
#include "engine/encryption/EncryptionHelper.h"

#include "engine/encryption/AesCbcEncryptor.h"
#include "engine/encryption/AesEncryptionStream.h"
#include "engine/encryption/Md5.h"
#include "engine/encryption/RandomBytes.h"
#include "engine/encryption/Rc4.h"
#include "engine/encryption/Rc4EncryptionStream.h"
#include "engine/encryption/StandardSecurityKeys.h"

namespace kestrel {

void EncryptionHelper::StartEncryption(double pdfVersion, const std::string& userPassword,
                                       const std::string& ownerPassword, uint32_t permissionFlags,
                                       const std::string& fileIdentifierPart) {
    // The identifier is already known, so it is wrapped in a function that returns a copy, and the
    // keys are derived before this call returns.
    StartEncryption(pdfVersion, userPassword, ownerPassword, permissionFlags,
                    [fileIdentifierPart] { return fileIdentifierPart; });
    DeriveKeys();
}

void EncryptionHelper::StartEncryption(double pdfVersion, const std::string& userPassword,
                                       const std::string& ownerPassword, uint32_t permissionFlags,
                                       std::function<std::string()> fileIdentifier) {
    parameters_ = ChooseSecurityParameters(pdfVersion, permissionFlags);
    permissionValue_ = PermissionValue(permissionFlags);
    // Computed now because DeriveKeys feeds the owner value into the document key.
    ownerValue_ = ComputeOwnerValue(parameters_, ownerPassword, userPassword);
    fileIdentifierPart_.clear();
    documentKey_.clear();
    userValue_.clear();
    pendingIdentifier_ = std::move(fileIdentifier);
    pendingUserPassword_ = userPassword;
    objectKeys_.clear();
    suspensions_ = 0;
    encrypting_ = true;
}

void EncryptionHelper::DeriveKeys() {
    // The source is empty before a start and after a derivation, so EnterObject can call this for
    // every object and the identifier is still asked for only once per start.
    if (!pendingIdentifier_)
        return;
    fileIdentifierPart_ = pendingIdentifier_();
    documentKey_ = ComputeDocumentKey(parameters_, pendingUserPassword_, ownerValue_, permissionValue_,
                                      fileIdentifierPart_);
    // The user value is computed from the document key, so it has to come second.
    userValue_ = ComputeUserValue(parameters_, documentKey_, fileIdentifierPart_);
    // Dropping the source is what marks the derivation as done.
    pendingIdentifier_ = nullptr;
    pendingUserPassword_.clear();
}

bool EncryptionHelper::IsEncrypting() const {
    return encrypting_;
}

bool EncryptionHelper::ShouldEncrypt() const {
    return encrypting_ && suspensions_ == 0 && !objectKeys_.empty();
}

void EncryptionHelper::EnterObject(uint32_t objectNumber, uint32_t generation) {
    if (encrypting_) {
        // Must precede the push: the object key is computed from the document key, which may not
        // exist before the first object.
        DeriveKeys();
        objectKeys_.push_back(ComputeObjectKey(documentKey_, parameters_.aes, objectNumber, generation));
    }
}

void EncryptionHelper::LeaveObject() {
    // When encryption is off EnterObject pushes nothing, so the matching call here finds an empty
    // stack.
    if (!objectKeys_.empty()) {
        objectKeys_.pop_back();
    }
}

void EncryptionHelper::SuspendStringEncryption() {
    ++suspensions_;
}

void EncryptionHelper::ResumeStringEncryption() {
    // A surplus resume is ignored; a negative count would make ShouldEncrypt return false from
    // then on.
    if (suspensions_ > 0) {
        --suspensions_;
    }
}

std::string EncryptionHelper::EncryptStringBytes(const std::string& plain) {
    if (!ShouldEncrypt()) {
        return plain;
    }
    if (parameters_.aes) {
        return AesCbcEncryptWithVector(objectKeys_.back(), NewInitialisationVector(), plain);
    }
    return Rc4(objectKeys_.back(), plain);
}

std::unique_ptr<IByteWriterWithPosition>
EncryptionHelper::CreateEncryptionStream(IByteWriterWithPosition& target) {
    if (!ShouldEncrypt()) {
        return nullptr;
    }
    if (parameters_.aes) {
        // The stream's encryptor expands the key during construction, so objects entered while the
        // stream is open don't affect it.
        return std::make_unique<AesEncryptionStream>(target, objectKeys_.back(), NewInitialisationVector());
    }
    return std::make_unique<Rc4EncryptionStream>(target, objectKeys_.back());
}

EncryptDictionaryValues EncryptionHelper::DictionaryValues() const {
    EncryptDictionaryValues values;
    if (!encrypting_) {
        return values;
    }
    values.V = parameters_.V;
    // A 5-byte key is reported as 0, which stands for no /Length entry; a 16-byte key gives 128.
    values.lengthBits = parameters_.keyLength == 5 ? 0 : static_cast<int>(parameters_.keyLength * 8);
    values.R = parameters_.R;
    values.O = ownerValue_;
    values.U = userValue_;
    values.P = permissionValue_;
    values.aes = parameters_.aes;
    return values;
}

const std::string& EncryptionHelper::DocumentKey() const {
    return documentKey_;
}

const std::string& EncryptionHelper::FileIdentifierPart() const {
    return fileIdentifierPart_;
}

std::string EncryptionHelper::NewInitialisationVector() {
    std::string vector(AesCbcEncryptor::kBlockSize, '\0');
    // Counted for random vectors too, so a later fallback to derived ones still gets a count not
    // used before.
    ++vectorsMade_;
    if (!derivedVectors_ && FillWithRandomBytes(reinterpret_cast<uint8_t*>(vector.data()), vector.size())) {
        return vector;
    }
    // Without a random source (or when asked to), vectors must at least never repeat within the document and
    // not be guessable without the key: a digest of the key and a running count gives both.
    std::string count;
    // The count is written as 8 bytes, lowest first, whatever the machine's byte order: 258
    // becomes 02 01 and six zero bytes.
    for (int shift = 0; shift < 64; shift += 8) {
        count += static_cast<char>((vectorsMade_ >> shift) & 0xFF);
    }
    // An MD5 digest has 16 bytes, exactly the length of a vector.
    return Md5Hasher().Update(documentKey_).Update(count).Digest();
}

} // namespace kestrel
