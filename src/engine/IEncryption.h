#pragma once

#include "engine/IByteWriter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel {

// What the objects context needs from a security handler: per-object keys, string encryption and a
// stream stage that encrypts stream data on its way to the output.
class IEncryption {
public:
    virtual ~IEncryption() = default;
    virtual bool IsEncrypting() const = 0;
    // Encrypting, inside an indirect object, string encryption not suspended.
    virtual bool ShouldEncrypt() const = 0;
    virtual void EnterObject(uint32_t objectNumber, uint32_t generation) = 0;
    virtual void LeaveObject() = 0;
    virtual void SuspendStringEncryption() = 0;
    virtual void ResumeStringEncryption() = 0;
    virtual std::string EncryptStringBytes(const std::string& plain) = 0;
    // Encrypts everything written through it into target; pads and flushes when destroyed.
    virtual std::unique_ptr<IByteWriterWithPosition>
    CreateEncryptionStream(IByteWriterWithPosition& target) = 0;
};

} // namespace kestrel
