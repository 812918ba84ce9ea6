// Feeds encoded image bytes of one format family to the loaders and the metadata readers.
#include "kestrelimage.h"

#include <cstdint>
#include <cstdlib>

#ifndef KIMG_FUZZ_FORMAT
#error "KIMG_FUZZ_FORMAT names the format family this harness exercises"
#endif

namespace {

constexpr size_t kMaxInput = 1 << 20;

// Reads the bytes handed out, so that the sanitizers see uninitialised or out-of-bounds data.
// Outputs of tens of megabytes (a tiny file may describe a huge picture) are sampled, to keep the
// fuzzer fast.
int touch(void* user, const unsigned char* bytes, size_t count) {
    auto* sum = static_cast<unsigned*>(user);
    const size_t step = count > (size_t(1) << 24) ? 4093 : 1;
    for (size_t i = 0; i < count; i += step)
        *sum += bytes[i];
    return 0;
}

int allocate(void** out, size_t size) {
    *out = std::malloc(size ? size : 1);
    return *out ? 0 : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    int format = 0;
    kestrFindMemoryFormatStream(data, size, &format);
    if (format != KIMG_FUZZ_FORMAT)
        return 0;
    unsigned sum = 0;
    loadMultiImageFromMem(data, size, &sum, nullptr, touch, nullptr, nullptr);
    void* dib = nullptr;
    size_t dibSize = 0;
    if (loadOnepageImageFromMem(data, size, 0, 0, allocate, &dib, &dibSize) == 0)
        touch(&sum, static_cast<unsigned char*>(dib), dibSize);
    std::free(dib);
    if (format == KIMG_FORMAT_JPEG) {
        int values[6] = {};
        IfJPEGHaveExifInfo(data, size, &values[0]);
        GetJPEGExifData(data, size, nullptr, nullptr, nullptr, &values[1]);
        GetJPEGMetaData(data, size, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    }
    return 0;
}
