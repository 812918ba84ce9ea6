#pragma once

#include <cstdint>
#include <string>

#include "engine/encryption/SecurityParameters.h"

namespace kestrel {

// The key algorithms of the standard security handler for revisions 2 to 4. Passwords are bytes
// (PDFDocEncoding, which the configuration converts to); only their first 32 bytes count.

// The password cut to 32 bytes and completed with the handler's fixed padding string.
std::string PadPassword(const std::string& password);

// O: the padded user password encrypted with a key made from the owner password (the user password
// stands in for an empty owner password).
std::string ComputeOwnerValue(const SecurityParameters& parameters, const std::string& ownerPassword,
                              const std::string& userPassword);

// The file key (parameters.keyLength bytes) that every object key derives from. Metadata is encrypted.
std::string ComputeDocumentKey(const SecurityParameters& parameters, const std::string& userPassword,
                               const std::string& ownerValue, int32_t permissionValue,
                               const std::string& fileIdentifierPart);

// U: 32 bytes that let a reader check a user password against the file key.
std::string ComputeUserValue(const SecurityParameters& parameters, const std::string& documentKey,
                             const std::string& fileIdentifierPart);

// The key of one indirect object: only the low 24 bits of the number and 16 of the generation count.
std::string ComputeObjectKey(const std::string& documentKey, bool aes, uint32_t objectNumber,
                             uint32_t generation);

// The reverse of ComputeOwnerValue: the padded user password that O hides, given the owner password.
std::string RecoverPaddedUserPassword(const SecurityParameters& parameters, const std::string& ownerPassword,
                                      const std::string& ownerValue);

} // namespace kestrel
