#pragma once

#include "FontProgramStatus.h"

#include <new>

namespace kestrel::fontprograms {

// Runs the work of a public function so that no exception leaves the library: running out of memory on
// a font that declares huge sizes becomes ResourceExceeded, anything else Malformed.
template <typename Work> FontProgramStatus RunGuarded(Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return FontProgramStatus::ResourceExceeded;
    } catch (...) {
        return FontProgramStatus::Malformed;
    }
}

} // namespace kestrel::fontprograms
