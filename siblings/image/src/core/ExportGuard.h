#pragma once

#include "core/Error.h"

#include <new>

namespace kimg {

// Runs the body of an exported function: no exception leaves it, every failure becomes a status code.
template <class Body> int guardExport(Body&& body) noexcept {
    try {
        body();
        return 0;
    } catch (const Error& error) {
        return static_cast<int>(error.status());
    } catch (const std::bad_alloc&) {
        return static_cast<int>(Status::noMemory);
    } catch (...) {
        return static_cast<int>(Status::codec);
    }
}

} // namespace kimg
