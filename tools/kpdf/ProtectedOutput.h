// Encrypted output of merge and split: --encrypt aes|rc4, --user-password, --owner-password and
// --permissions, the writer configuration's encryption settings as options.
#pragma once

#include "Arguments.h"

#include <functional>
#include <string>

namespace kpdf {

// The options every command with a protected output takes.
extern const char* const kProtectionOptions[4];

struct Protection {
    bool wanted = false;
    bool aes = true;          // AES-128; else 128-bit RC4
    std::string user;         // empty: the file opens without a password
    std::string owner;        // empty: the user password
    unsigned permissions = 1; // the writer's userPermissionFlags; 1 grants none
};

// An error text for options that do not go together or cannot be read; empty when they are sound.
std::string ReadProtection(const Arguments& arguments, Protection& protection);

// Calls write(path) to make the unprotected file, then writes it to output with the protection. The
// result is a PDF_* code; write's own when it fails.
int WriteProtected(const Protection& protection, const std::string& output,
                   const std::function<int(const std::string& path)>& write);

} // namespace kpdf
