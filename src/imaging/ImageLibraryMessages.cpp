/*
 * Forwards the image library's last message to the host log, skipping a null or empty one.
 */
#include "imaging/ImageLibraryMessages.h"

#include "base/HostLog.h"

#include <kestrelimage.h>

namespace kestrel {

void LogImageLibraryMessage(const char* lead) {
    const char* message = kimgLastMessage();
    if (message && *message)
        HostLog::Write("%s: %s\n", lead, message);
}

} // namespace kestrel
