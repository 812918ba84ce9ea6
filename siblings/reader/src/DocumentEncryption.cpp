/*
 * Reads encryption settings from JSON and derives from them the method, permission value and
 * passwords for the file. ReadEncryptionRequest overwrites only members that have the expected
 * type, so the request's earlier values act as defaults. EncryptionFor then combines the request
 * with the PDF version.
 */
#include "DocumentEncryption.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>

namespace kpdfr {
namespace {

// The bits the format reserves, which are always set.
constexpr uint32_t kReservedPermissions = 0xFFFFF0C0u;

// Looks each character up among bytes 1 to 255 of MuPDF's table: é is found at 233, a Chinese
// character runs to 256 and fails. An empty password passes.
bool FitsPdfDocEncoding(const std::string& utf8) {
    const char* text = utf8.c_str();
    while (*text != 0) {
        int rune = 0;
        text += fz_chartorune(&rune, text);
        int byte = 1;
        while (byte < 256 && fz_unicode_from_pdf_doc_encoding[byte] != rune) {
            ++byte;
        }
        if (byte == 256) {
            return false;
        }
    }
    return true;
}

} // namespace

void ReadEncryptionRequest(const Json::Value& options, EncryptionRequest& request) {
    if (!options.isObject()) {
        return;
    }
    if (options["enabled"].isBool()) {
        request.enabled = options["enabled"].asBool();
    }
    if (options["userPassword"].isString()) {
        request.userPassword = options["userPassword"].asString();
    }
    if (options["ownerPassword"].isString()) {
        request.ownerPassword = options["ownerPassword"].asString();
    }
    // A whole number from 0 to 4294967295, written as an integer or a real.
    if (options["userPermissionFlags"].isUInt()) {
        request.permissionFlags = options["userPermissionFlags"].asUInt();
    }
}

bool EncryptionFor(const EncryptionRequest& request, int pdfVersion, FileEncryption& encryption) {
    // The version is ten times the major number plus the minor, so 1.7 arrives as 17 and gets
    // AES-128.
    encryption.method = !request.enabled   ? PDF_ENCRYPT_NONE
                        : pdfVersion >= 16 ? PDF_ENCRYPT_AES_128
                        : pdfVersion >= 14 ? PDF_ENCRYPT_RC4_128
                                           : PDF_ENCRYPT_RC4_40;
    // The default flags 1 become 0xFFFFF0C1, then 0xFFFFF0C0 once the low two bits are cleared,
    // which is -3904 as the signed /P value.
    uint32_t permissions = (request.permissionFlags | kReservedPermissions) & ~3u;
    encryption.permissions = static_cast<int>(static_cast<int32_t>(permissions));
    encryption.userPassword = request.userPassword;
    encryption.ownerPassword = request.ownerPassword.empty() ? request.userPassword : request.ownerPassword;
    // Passwords don't matter while encryption is off, so they cannot fail the call then.
    return !request.enabled ||
           (FitsPdfDocEncoding(encryption.userPassword) && FitsPdfDocEncoding(encryption.ownerPassword));
}

} // namespace kpdfr
