/*
 * Lets libtiff work on a file in memory through callbacks that share one TiffMemory. When output
 * is set, reads, writes and sizes all go by that vector; otherwise the input bytes are read and
 * writes fail. openTiffMemory gives libtiff the struct's address, so the struct must stay in place
 * for as long as the handle is open. Errors are noted in it for the caller, and warnings are
 * dropped.
 */
#include "core/TiffMemory.h"

#include <cstdio>
#include <cstring>

namespace kimg {
namespace {

TiffMemory& memoryOf(thandle_t handle) {
    return *static_cast<TiffMemory*>(handle);
}

size_t currentSize(const TiffMemory& memory) {
    return memory.output ? memory.output->size() : memory.input.size;
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count) {
    TiffMemory& memory = memoryOf(handle);
    const size_t size = currentSize(memory);
    if (count < 0 || memory.position >= size)
        return 0;
    const uint8_t* bytes = memory.output ? memory.output->data() : memory.input.data;
    const size_t n = size_t(count) < size - memory.position ? size_t(count) : size - memory.position;
    std::memcpy(buffer, bytes + memory.position, n);
    memory.position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t count) {
    TiffMemory& memory = memoryOf(handle);
    if (!memory.output || count < 0)
        return -1;
    try {
        // Grows only past the end, so going back to patch an offset keeps the bytes after it.
        if (memory.output->size() < memory.position + size_t(count))
            memory.output->resize(memory.position + size_t(count));
    } catch (...) {
        return -1;
    }
    std::memcpy(memory.output->data() + memory.position, buffer, size_t(count));
    memory.position += size_t(count);
    return count;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    TiffMemory& memory = memoryOf(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = memory.position;
    else if (whence == SEEK_END)
        base = currentSize(memory);
    // The sum is unsigned, so a target that wraps round below base is refused, as is one above
    // 2^40. A target past the end is accepted; reads there return 0.
    const uint64_t target = base + offset;
    if (target < base || target > (uint64_t(1) << 40))
        return toff_t(-1);
    memory.position = size_t(target);
    return target;
}

int closeProc(thandle_t) {
    // There is nothing to release, as the bytes belong to the caller.
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return currentSize(memoryOf(handle));
}

int mapProc(thandle_t, void**, toff_t*) {
    // Returning 0 says that no mapping is to be had, so libtiff reads through readProc.
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

int recordError(TIFF*, void* user, const char*, const char* format, va_list values) {
    auto* memory = static_cast<TiffMemory*>(user);
    memory->failed = true;
    char text[256];
    std::vsnprintf(text, sizeof text, format, values);
    // A later error replaces the text of an earlier one, and text beyond 255 characters is cut.
    memory->error = text;
    // 1 marks the message as handled, which keeps libtiff from calling its global handler too.
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

TiffHandle openTiffMemory(TiffMemory& memory, const char* mode) {
    // The options may be freed on return, since libtiff copies what it needs while opening.
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), recordError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, &memory);
    // Makes libtiff refuse a single allocation above 1 GiB, which a damaged directory may ask for.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(1) << 30);
    return TiffHandle(TIFFClientOpenExt("memory", mode, &memory, readProc, writeProc, seekProc, closeProc,
                                        sizeProc, mapProc, unmapProc, options.get()));
}

} // namespace kimg
