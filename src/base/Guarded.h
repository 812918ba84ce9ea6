#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <new>

namespace kestrel {

// Runs the body of an export; no exception leaves the library. Out of memory becomes onNoMemory,
// anything else onError.
template <typename Result, typename Body>
Result Guarded(Result onNoMemory, Result onError, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return onNoMemory;
    } catch (...) {
        return onError;
    }
}

// For exports that return a result code: out of memory is 1, anything else the engine's 601.
template <typename Body> int GuardedCode(Body&& body) noexcept {
    return Guarded<int>(PDF_ERR_NO_MEMORY, PDF_ERR_WRITER, [&]() -> int { return body(); });
}

template <typename Body> void GuardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

} // namespace kestrel
