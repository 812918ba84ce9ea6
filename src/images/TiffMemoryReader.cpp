/*
 * Lets libtiff read a TIFF from a block of memory through callbacks that share one Source, the
 * bytes with a read position. The constructor opens the handle and the destructor closes it; when
 * opening fails the handle stays null.
 */
#include "images/TiffMemoryReader.h"

#include "base/TraceLog.h"

#include <cstring>

namespace kestrel {

namespace {

using Source = TiffMemoryReader::Source;

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count) {
    auto* source = static_cast<Source*>(handle);
    // Keeps the subtraction below from wrapping once a seek has gone past the end.
    if (count <= 0 || source->position >= source->size)
        return 0;
    const uint64_t available = source->size - source->position;
    // A read near the end is cut short: at position 90 of 100 bytes, a request for 20 gets 10.
    const uint64_t taken = std::min<uint64_t>(available, static_cast<uint64_t>(count));
    std::memcpy(buffer, source->bytes + source->position, taken);
    source->position += taken;
    return static_cast<tmsize_t>(taken);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->size;
    // Positions past the end are allowed; reads there return nothing.
    source->position = base + offset;
    return source->position;
}

// The bytes belong to the caller, so there is nothing to release.
int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return static_cast<Source*>(handle)->size;
}

// libtiff's message is a format with arguments; the trace log keeps the module and the format text, so
// that no argument of a damaged file is formatted.
int OnError(TIFF*, void*, const char* module, const char* format, va_list) {
    TRACE_LOG("%s: Error, %s.", module ? module : "", format ? format : "");
    // A nonzero result tells libtiff the message is dealt with, so its global handlers are not
    // called as well.
    return 1;
}

int OnWarning(TIFF*, void*, const char* module, const char* format, va_list) {
    TRACE_LOG("%s: Warning, %s.", module ? module : "", format ? format : "");
    return 1;
}

} // namespace

TiffMemoryReader::TiffMemoryReader(const uint8_t* bytes, size_t size) : source_{bytes, size, 0} {
    if (!bytes || size == 0)
        return;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
    // The m in the mode turns memory mapping off, which is why the two mapping callbacks can be
    // null. libtiff keeps the pointer to source_, so the reader must stay at its address.
    tiff_ = TIFFClientOpenExt("Stream", "rm", &source_, Read, RefuseWrite, Seek, Close, Size, nullptr,
                              nullptr, options);
    // libtiff has taken what it needs from the options, so they can go whether or not opening
    // worked.
    TIFFOpenOptionsFree(options);
}

TiffMemoryReader::~TiffMemoryReader() {
    if (tiff_)
        TIFFClose(tiff_);
}

} // namespace kestrel
