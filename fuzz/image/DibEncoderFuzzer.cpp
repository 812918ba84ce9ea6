// Feeds arbitrary bytes as a packed DIB (and as bare 1-bit rows) to every encoder.
#include "kestrelimage.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr size_t kMaxInput = 1 << 18;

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

void encodeBareRows(const uint8_t* data, size_t size, unsigned& sum) {
    if (size < 4)
        return;
    const int width = 1 + (data[0] | data[1] << 8) % 512;
    const int bytesPerRow = ((width + 7) / 8 + 3) / 4 * 4;
    const int height = int((size - 4) / size_t(bytesPerRow));
    if (height > 0)
        SaveBWImageToJBig2(data + 4, width, height, bytesPerRow, 1, 0, data[2], data[3], &sum, touch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    unsigned sum = 0;
    SaveDIBToJbig2(data, size, 0, &sum, touch);
    for (int selector : {8, 9, 10})
        SaveDIBtoOnePageTiff(data, size, selector, 0, &sum, touch);
    SaveDIBtoJPEG(data, size, 50, &sum, touch);
    SaveDIBtoJP2(data, size, 30, &sum, touch);
    for (int depth : {1, 4, 8}) {
        void* out = nullptr;
        size_t outSize = 0;
        if (DIBChangeBitDepth(data, size, allocate, &out, &outSize, depth, 0) == 0)
            touch(&sum, static_cast<unsigned char*>(out), outSize);
        std::free(out);
    }
    encodeBareRows(data, size, sum);
    return 0;
}
