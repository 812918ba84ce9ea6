#pragma once

#include <cstdint>
#include <optional>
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
    // Seconds since 1970 (UTC) that stand for "now" and make the output reproducible: the same document
    // gives the same bytes (the ID is derived from the content, encryption vectors from the key).
    std::optional<int64_t> sourceDateEpoch;
};

struct LogSettings {
    bool useLog = false;
    bool startWithBOM = false;
    std::string logFileLocation;
};

} // namespace kestrel
