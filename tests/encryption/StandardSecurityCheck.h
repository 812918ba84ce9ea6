#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/encryption/EncryptDictionaryValues.h"

namespace kestrel {

// The reader's side of the standard security handler, working only from what a file carries (the Encrypt
// dictionary values and the first /ID string): a self-check that written files open and decrypt, with no
// outside tool. Every function returns nothing when the values are malformed or the password is wrong.

// The file key, when userPassword is the user password (checked against U).
std::optional<std::string> AuthenticateUserPassword(const EncryptDictionaryValues& values,
                                                    const std::string& userPassword,
                                                    const std::string& fileIdentifierPart);

// The file key, when ownerPassword is the owner password (it uncovers the user password from O).
std::optional<std::string> AuthenticateOwnerPassword(const EncryptDictionaryValues& values,
                                                     const std::string& ownerPassword,
                                                     const std::string& fileIdentifierPart);

// The plain bytes of a string or stream of object objectNumber, encrypted with documentKey. For AES the
// vector must lead and the PKCS#7 padding must be well formed.
std::optional<std::string> DecryptObjectBytes(const EncryptDictionaryValues& values,
                                              const std::string& documentKey, uint32_t objectNumber,
                                              uint32_t generation, const std::string& encrypted);

} // namespace kestrel
