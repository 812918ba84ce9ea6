#include "engine/encryption/SecurityParameters.h"

#include <cmath>

namespace kestrel {

namespace {

// Permissions that only revision 3 and later define: fill forms, accessibility, assemble, high-quality print.
constexpr uint32_t kRevision3Permissions = 0x100 | 0x200 | 0x400 | 0x800;
// Bits 1 and 2 must be clear; bits 7, 8 and 13 to 32 must be set.
constexpr uint32_t kMustBeClear = 0x1 | 0x2;
constexpr uint32_t kMustBeSet = 0xFFFFF0C0;

} // namespace

SecurityParameters ChooseSecurityParameters(double pdfVersion, uint32_t permissionFlags) {
    // Compared in tenths so that 1.6 computed as 16 / 10.0 cannot fall below the literal 1.6; the clamp
    // keeps the rounding defined for any value.
    const double clamped = std::isnan(pdfVersion) ? 0.0 : std::fmin(std::fmax(pdfVersion, 0.0), 100.0);
    const long tenths = std::lround(clamped * 10.0);
    if (tenths >= 16) {
        return {4, 4, 16, true};
    }
    if (tenths >= 14) {
        return {2, 3, 16, false};
    }
    const int revision = (permissionFlags & kRevision3Permissions) != 0 ? 3 : 2;
    return {1, revision, 5, false};
}

int32_t PermissionValue(uint32_t permissionFlags) {
    return static_cast<int32_t>((permissionFlags & ~kMustBeClear) | kMustBeSet);
}

} // namespace kestrel
