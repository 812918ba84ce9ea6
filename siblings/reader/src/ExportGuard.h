// The one wrapper every exported function runs its body in: no C++ exception leaves the library.
#pragma once

#include "ReaderCodes.h"

#include <new>
#include <stdexcept>

namespace kpdfr {

template <typename Body> int GuardedCall(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (const std::length_error&) {
        return kNoMemory;
    } catch (...) {
        return kUnsupported;
    }
}

} // namespace kpdfr
