// Encryption of a reader document's file, with the settings the writer's configuration names
// ("encryptOptions": enabled, userPassword, ownerPassword, userPermissionFlags) and its rules: the
// algorithm follows the PDF version (AES-128 from 1.6, 128-bit RC4 for 1.4 and 1.5, 40-bit RC4 below),
// passwords are PDFDocEncoding text, and the permission bits 0x1 and 0x2 are cleared, the reserved
// ones set.
#pragma once

#include <json/value.h>

#include <string>

namespace kpdfr {

struct EncryptionRequest {
    bool enabled = false;
    std::string userPassword;  // UTF-8
    std::string ownerPassword; // UTF-8; empty: the user password
    unsigned permissionFlags = 1;
};

// The members of an "encryptOptions" object; those of another type are ignored, as the writer ignores
// them.
void ReadEncryptionRequest(const Json::Value& options, EncryptionRequest& request);

// What MuPDF's writer is given.
struct FileEncryption {
    int method;               // PDF_ENCRYPT_*
    int permissions;          // the /P value
    std::string userPassword; // PDFDocEncoding
    std::string ownerPassword;
};

// False when a password has a character that PDFDocEncoding cannot hold.
bool EncryptionFor(const EncryptionRequest& request, int pdfVersion, FileEncryption& encryption);

} // namespace kpdfr
