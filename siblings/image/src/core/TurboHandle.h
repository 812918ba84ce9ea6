#pragma once

#include <turbojpeg.h>

#include <memory>

namespace kimg {

struct TurboHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
// A TurboJPEG compressor or decompressor.
using TurboHandle = std::unique_ptr<void, TurboHandleCloser>;

} // namespace kimg
