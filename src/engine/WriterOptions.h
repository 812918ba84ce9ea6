#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// Start-up settings of the engine, read from the configuration.
struct EncryptionOptions {
    bool enabled = false;
    // In PDFDocEncoding, the encoding the RC4 and AES-128 handlers define for passwords.
    std::string userPassword;
    std::string ownerPassword;
    uint32_t userPermissionFlags = 1;
};

struct WriterOptions {
    bool compressStreams = true;
    bool embedFonts = true;
    EncryptionOptions encryption;
};

struct LogSettings {
    bool useLog = false;
    bool startWithBOM = false;
    std::string logFileLocation;
};

} // namespace kestrel
