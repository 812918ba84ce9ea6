/*
 * Keeps two message texts for each thread: the running call writes one, and lastMessage() reads
 * the other. A CallDiagnostics object sets aside the enclosing call's text while it lives; its
 * destructor publishes its own text and restores the other. Nested objects must therefore end in
 * reverse order, on the thread that made them.
 */
#include "core/Diagnostics.h"

namespace kimg {
namespace {

struct ThreadMessages {
    std::string current; // of the call running now
    std::string last;    // of the call that returned last
};

ThreadMessages& messages() {
    thread_local ThreadMessages held;
    return held;
}

} // namespace

CallDiagnostics::CallDiagnostics() {
    // outer_ starts empty, so this one swap saves the enclosing text and clears current.
    outer_.swap(messages().current);
}

CallDiagnostics::~CallDiagnostics() {
    ThreadMessages& held = messages();
    // The older last message passes through current into outer_ and dies with this object.
    held.last.swap(held.current);
    held.current.swap(outer_);
}

void CallDiagnostics::failed(Status status, const std::string& reason) {
    // The failure is what counts; damage got over before it does not.
    messages().current = reason.empty() ? statusText(status) : reason;
}

void noteRepair(const std::string& text) {
    std::string& current = messages().current;
    current += current.empty() ? text : "; " + text;
}

const std::string& lastMessage() {
    return messages().last;
}

const char* statusText(Status status) {
    switch (status) {
    case Status::ok:
        return "";
    case Status::noMemory:
        return "out of memory";
    case Status::argument:
        return "an argument is missing or out of range";
    case Status::unsupported:
        return "unsupported format or feature";
    case Status::corrupt:
        return "truncated or malformed data";
    case Status::tooLarge:
        return "over the pixel limit (65535 pixels a side, 2^28 pixels in all)";
    case Status::codec:
        return "the codec refused the data";
    case Status::io:
        return "the file cannot be read";
    case Status::callback:
        return "stopped by the caller";
    }
    return "";
}

} // namespace kimg
