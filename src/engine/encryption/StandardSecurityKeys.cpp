/*
 * Derives the keys and the O and U values of PDF password encryption from MD5 and RC4. The owner
 * value has to come first, because the document key hashes it along with the padded user password,
 * the permissions and the file identifier. The user value and the object keys are then made from
 * the document key. The revision decides whether digests are hashed again and how many RC4 rounds
 * run, so each step needs the same parameters.
 */
#include "engine/encryption/StandardSecurityKeys.h"

#include <algorithm>

#include "engine/encryption/Md5.h"
#include "engine/encryption/Rc4.h"

namespace kestrel {

namespace {

constexpr size_t kPasswordLength = 32;
constexpr uint8_t kPasswordPadding[kPasswordLength] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kStrengtheningHashes = 50;
constexpr int kStrengtheningRounds = 19;

std::string PaddingString() {
    return std::string(reinterpret_cast<const char*>(kPasswordPadding), kPasswordLength);
}

// Revision 3 and later hash the first key-length bytes of the digest 50 more times.
std::string StrengthenedKey(const SecurityParameters& parameters, std::string digest) {
    if (parameters.R >= 3) {
        for (int round = 0; round < kStrengtheningHashes; ++round) {
            digest = Md5(digest.substr(0, parameters.keyLength));
        }
    }
    // For revision 2 this cut is the whole step: a key length of 5 keeps bytes 0 to 4 of the
    // digest.
    return digest.substr(0, parameters.keyLength);
}

// A mask of 0 leaves the key unchanged, so round 0 in ApplyRounds uses the plain key.
std::string XorEachByte(const std::string& key, uint8_t mask) {
    std::string masked = key;
    for (char& byte : masked) {
        byte = static_cast<char>(static_cast<uint8_t>(byte) ^ mask);
    }
    return masked;
}

// Revision 2 applies RC4 once; revision 3 and later 19 more times with the key XORed by 1 to 19,
// undone by applying the same keys in reverse order.
enum class RoundOrder { Forward, Reverse };

std::string ApplyRounds(const SecurityParameters& parameters, const std::string& key, std::string data,
                        RoundOrder order) {
    // Revision 2 runs round 0 alone; revision 3 and later run rounds 0 to 19, twenty in total.
    const int lastRound = parameters.R >= 3 ? kStrengtheningRounds : 0;
    for (int step = 0; step <= lastRound; ++step) {
        // In reverse, step 0 takes round 19 and step 19 takes round 0.
        const int round = order == RoundOrder::Forward ? step : lastRound - step;
        data = Rc4(XorEachByte(key, static_cast<uint8_t>(round)), data);
    }
    return data;
}

std::string OwnerKey(const SecurityParameters& parameters, const std::string& ownerPassword) {
    // Like the file key, only the key length's bytes are hashed again. For 40-bit keys of revision 3 this
    // differs from hashing the whole digest, and qpdf, poppler and MuPDF accept owner passwords only this
    // way.
    return StrengthenedKey(parameters, Md5(PadPassword(ownerPassword)));
}

// Bytes above count are dropped: 0x00012345 with count 3 gives 45 23 01.
std::string LittleEndianBytes(uint32_t value, size_t count) {
    std::string bytes;
    for (size_t index = 0; index < count; ++index) {
        bytes += static_cast<char>((value >> (8 * index)) & 0xFF);
    }
    return bytes;
}

} // namespace

std::string PadPassword(const std::string& password) {
    const std::string cut = password.substr(0, std::min(password.size(), kPasswordLength));
    // An 8-byte password takes the first 24 padding bytes, an empty one becomes the padding
    // itself, and one of 32 bytes or more takes none.
    return cut + PaddingString().substr(0, kPasswordLength - cut.size());
}

std::string ComputeOwnerValue(const SecurityParameters& parameters, const std::string& ownerPassword,
                              const std::string& userPassword) {
    const std::string& keyPassword = ownerPassword.empty() ? userPassword : ownerPassword;
    return ApplyRounds(parameters, OwnerKey(parameters, keyPassword), PadPassword(userPassword),
                       RoundOrder::Forward);
}

std::string ComputeDocumentKey(const SecurityParameters& parameters, const std::string& userPassword,
                               const std::string& ownerValue, int32_t permissionValue,
                               const std::string& fileIdentifierPart) {
    // The order of the updates is part of the algorithm; another order gives a key that readers
    // cannot reproduce. The cast to unsigned makes a negative permission value hash as its two's
    // complement bytes, so -4 becomes FC FF FF FF.
    const std::string digest = Md5Hasher()
                                   .Update(PadPassword(userPassword))
                                   .Update(ownerValue)
                                   .Update(LittleEndianBytes(static_cast<uint32_t>(permissionValue), 4))
                                   .Update(fileIdentifierPart)
                                   .Digest();
    return StrengthenedKey(parameters, digest);
}

std::string ComputeUserValue(const SecurityParameters& parameters, const std::string& documentKey,
                             const std::string& fileIdentifierPart) {
    // Revision 2 encrypts the fixed 32-byte padding and does not use the file identifier.
    if (parameters.R < 3) {
        return Rc4(documentKey, PaddingString());
    }
    // An MD5 digest has 16 bytes, and the 16 padding bytes appended below bring the value to 32.
    const std::string digest = Md5Hasher().Update(PaddingString()).Update(fileIdentifierPart).Digest();
    // Only the first 16 bytes carry the check; the rest is filler of the reader's choice.
    return ApplyRounds(parameters, documentKey, digest, RoundOrder::Forward) +
           PaddingString().substr(0, Md5Hasher::kDigestSize);
}

std::string ComputeObjectKey(const std::string& documentKey, bool aes, uint32_t objectNumber,
                             uint32_t generation) {
    Md5Hasher hasher;
    hasher.Update(documentKey)
        .Update(LittleEndianBytes(objectNumber, 3))
        .Update(LittleEndianBytes(generation, 2));
    if (aes) {
        hasher.Update(std::string("sAlT"));
    }
    // A 5-byte document key gives 10-byte object keys; a 16-byte one would reach 21 and is held to
    // the digest's 16.
    return hasher.Digest().substr(0, std::min<size_t>(documentKey.size() + 5, Md5Hasher::kDigestSize));
}

std::string RecoverPaddedUserPassword(const SecurityParameters& parameters, const std::string& ownerPassword,
                                      const std::string& ownerValue) {
    return ApplyRounds(parameters, OwnerKey(parameters, ownerPassword), ownerValue, RoundOrder::Reverse);
}

} // namespace kestrel
