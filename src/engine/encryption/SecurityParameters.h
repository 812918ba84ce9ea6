#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

// Algorithm version, handler revision and key length of the standard security handler.
struct SecurityParameters {
    int V = 0;
    int R = 0;
    size_t keyLength = 0; // in bytes: 5 or 16
    bool aes = false;
};

// The strongest method each PDF version can read: AES-128 from 1.6, 128-bit RC4 from 1.4, 40-bit RC4
// before; 40-bit files use revision 3 only when the permissions need its extra bits.
SecurityParameters ChooseSecurityParameters(double pdfVersion, uint32_t permissionFlags);

// The P entry: the caller's permission bits with the reserved bits forced as the handler requires.
int32_t PermissionValue(uint32_t permissionFlags);

} // namespace kestrel
