#pragma once

namespace kestrel {

// Engine operations report success or failure; the reason goes to the TraceLog.
enum class Status { Success = 0, Failure = -1 };

inline bool Failed(Status status) {
    return status != Status::Success;
}

} // namespace kestrel
