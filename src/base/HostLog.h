#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <mutex>

namespace kestrel {

// The host's LogCallback, shared by every writer of the process: an init call with a callback
// replaces it, a null one keeps it. Calls are serialised by a mutex.
class HostLog {
public:
    static void Install(LogCallback callback);
    static LogCallback Current();

    template <typename... Values> static void Write(const char* format, Values... values) {
        std::lock_guard<std::mutex> lock(Mutex());
        if (LogCallback callback = CallbackSlot())
            callback(format, values...);
    }

private:
    static std::mutex& Mutex();
    static LogCallback& CallbackSlot();
};

} // namespace kestrel
