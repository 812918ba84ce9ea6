/*
 * Opens encrypted data the way a reader does, from dictionary values, a password and the file
 * identifier. The three public functions first pass the values through ParametersOf, which turns
 * them into checked parameters or nothing. An owner password is turned into the user password and
 * then takes the same path as a user password, ending in the file key. DecryptObjectBytes takes
 * that key, derives the object's own key from it and decrypts with AES or RC4.
 */
#include "StandardSecurityCheck.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include "engine/encryption/Rc4.h"
#include "engine/encryption/SecurityParameters.h"
#include "engine/encryption/StandardSecurityKeys.h"

namespace kestrel {

namespace {

constexpr size_t kValueLength = 32;
// Also the length of the vector that leads AES data.
constexpr size_t kBlockSize = 16;
// Revision 3 and later check only the first 16 bytes of U; the rest is arbitrary.
constexpr size_t kCheckedUserBytes = 16;

// Rejects values the later steps cannot work with. A length of 0 bits means 5 bytes and 128 means
// 16; 36 fails the division by 8, and a negative length becomes a huge size_t that fails the upper
// limit.
std::optional<SecurityParameters> ParametersOf(const EncryptDictionaryValues& values) {
    const size_t keyLength = values.lengthBits == 0 ? 5 : static_cast<size_t>(values.lengthBits) / 8;
    const bool lengthValid =
        values.lengthBits == 0 || (values.lengthBits % 8 == 0 && keyLength >= 5 && keyLength <= 16);
    const bool aesValid = !values.aes || (values.R == 4 && keyLength == 16);
    if (values.R < 2 || values.R > 4 || !lengthValid || !aesValid || values.O.size() != kValueLength ||
        values.U.size() != kValueLength) {
        return std::nullopt;
    }
    return SecurityParameters{values.V, values.R, keyLength, values.aes};
}

// Calls the decryption through a function of the exact type CBC expects, not a cast pointer.
void DecryptAesBlocks(const void* context, size_t length, uint8_t* output, const uint8_t* input) {
    aes128_decrypt(static_cast<const aes128_ctx*>(context), length, output, input);
}

std::optional<std::string> DecryptAes(const std::string& key, const std::string& encrypted) {
    // The smallest valid input is the vector plus one block, because PKCS#7 adds padding even to
    // empty text. This also guarantees that plain.back() below exists.
    if (encrypted.size() < 2 * kBlockSize || encrypted.size() % kBlockSize != 0) {
        return std::nullopt;
    }
    aes128_ctx context;
    // Reads 16 bytes from key, so the caller must supply at least that many.
    aes128_set_decrypt_key(&context, reinterpret_cast<const uint8_t*>(key.data()));
    uint8_t vector[kBlockSize];
    // A copy is needed because cbc_decrypt overwrites the vector as it goes.
    encrypted.copy(reinterpret_cast<char*>(vector), kBlockSize);
    std::string plain(encrypted.size() - kBlockSize, '\0');
    cbc_decrypt(&context, DecryptAesBlocks, kBlockSize, vector, plain.size(),
                reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(encrypted.data()) + kBlockSize);
    const auto padding = static_cast<uint8_t>(plain.back());
    // The limit of one block also keeps the subtraction below from wrapping, as plain holds at
    // least 16 bytes.
    if (padding == 0 || padding > kBlockSize) {
        return std::nullopt;
    }
    for (size_t index = plain.size() - padding; index < plain.size(); ++index) {
        if (static_cast<uint8_t>(plain[index]) != padding) {
            return std::nullopt;
        }
    }
    // Five plain bytes arrive as a block ending in eleven bytes of value 11, and 16 - 11 leaves
    // the five.
    plain.resize(plain.size() - padding);
    return plain;
}

} // namespace

std::optional<std::string> AuthenticateUserPassword(const EncryptDictionaryValues& values,
                                                    const std::string& userPassword,
                                                    const std::string& fileIdentifierPart) {
    const std::optional<SecurityParameters> parameters = ParametersOf(values);
    if (!parameters) {
        return std::nullopt;
    }
    const std::string key =
        ComputeDocumentKey(*parameters, userPassword, values.O, values.P, fileIdentifierPart);
    const size_t checked = parameters->R >= 3 ? kCheckedUserBytes : kValueLength;
    // The password is never compared itself: the key it leads to must reproduce the stored U.
    const std::string expected = ComputeUserValue(*parameters, key, fileIdentifierPart);
    if (expected.compare(0, checked, values.U, 0, checked) != 0) {
        return std::nullopt;
    }
    return key;
}

std::optional<std::string> AuthenticateOwnerPassword(const EncryptDictionaryValues& values,
                                                     const std::string& ownerPassword,
                                                     const std::string& fileIdentifierPart) {
    const std::optional<SecurityParameters> parameters = ParametersOf(values);
    if (!parameters) {
        return std::nullopt;
    }
    const std::string userPassword = RecoverPaddedUserPassword(*parameters, ownerPassword, values.O);
    // A wrong owner password uncovers meaningless bytes from O, which is noticed when they fail
    // the check against U here.
    return AuthenticateUserPassword(values, userPassword, fileIdentifierPart);
}

std::optional<std::string> DecryptObjectBytes(const EncryptDictionaryValues& values,
                                              const std::string& documentKey, uint32_t objectNumber,
                                              uint32_t generation, const std::string& encrypted) {
    const std::optional<SecurityParameters> parameters = ParametersOf(values);
    if (!parameters || documentKey.size() != parameters->keyLength) {
        return std::nullopt;
    }
    // Object number and generation enter the key, so they must be those of the object that holds
    // the bytes.
    const std::string objectKey = ComputeObjectKey(documentKey, parameters->aes, objectNumber, generation);
    if (parameters->aes) {
        return DecryptAes(objectKey, encrypted);
    }
    // RC4 is its own inverse and has no padding, so a wrong key of the right length yields garbage
    // here instead of nothing.
    return Rc4(objectKey, encrypted);
}

} // namespace kestrel
