/*
 * Reports through the host's log that an export is unavailable, then returns the caller's code
 * unchanged.
 */
#include "interface/ExportGuard.h"

namespace kestrel {

int NotAvailable(const char* exportName, int code) {
    HostLog::Write("%s failed! The feature is not available in this build.\n", exportName);
    return code;
}

} // namespace kestrel
