#pragma once

#include "core/Diagnostics.h"
#include "core/Error.h"

#include <new>

namespace kimg {

// Runs the body of an exported function: no exception leaves it, every failure becomes a status code
// and its reason the call's message.
template <class Body> int guardExport(Body&& body) noexcept {
    try {
        CallDiagnostics diagnostics;
        try {
            body();
            return 0;
        } catch (const Error& error) {
            diagnostics.failed(error.status(), error.reason());
            return static_cast<int>(error.status());
        } catch (const std::bad_alloc&) {
            diagnostics.failed(Status::noMemory, {});
            return static_cast<int>(Status::noMemory);
        } catch (...) {
            diagnostics.failed(Status::codec, {});
            return static_cast<int>(Status::codec);
        }
    } catch (...) {
        return static_cast<int>(Status::noMemory); // the message itself could not be kept
    }
}

} // namespace kimg
