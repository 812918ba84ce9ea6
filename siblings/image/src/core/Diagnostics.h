#pragma once

#include "core/Error.h"

#include <string>

namespace kimg {

// What an exported call has to say about its input, kept per thread: why it failed, or what damage it
// got over (a truncated file decoded as far as it goes). Calls made from inside a callback keep their
// own messages, so a loader's message is its own when it returns.
class CallDiagnostics {
public:
    CallDiagnostics();
    ~CallDiagnostics();
    CallDiagnostics(const CallDiagnostics&) = delete;
    CallDiagnostics& operator=(const CallDiagnostics&) = delete;

    void failed(Status status, const std::string& reason);

private:
    std::string outer_;
};

// Notes damage that the current call got over; several notes are joined.
void noteRepair(const std::string& text);

// The message of the last call that returned on this thread; empty when it had nothing to say.
const std::string& lastMessage();

// A person's words for a status.
const char* statusText(Status status);

} // namespace kimg
