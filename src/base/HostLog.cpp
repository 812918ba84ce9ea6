/*
 * Holds the process-wide log callback; Install and Current reach it under the same mutex that
 * Write keeps locked while it calls the host.
 */
#include "base/HostLog.h"

namespace kestrel {

std::mutex& HostLog::Mutex() {
    static std::mutex mutex;
    return mutex;
}

LogCallback& HostLog::CallbackSlot() {
    static LogCallback callback = nullptr;
    return callback;
}

void HostLog::Install(LogCallback callback) {
    if (!callback)
        return;
    std::lock_guard<std::mutex> lock(Mutex());
    CallbackSlot() = callback;
}

LogCallback HostLog::Current() {
    std::lock_guard<std::mutex> lock(Mutex());
    return CallbackSlot();
}

} // namespace kestrel
