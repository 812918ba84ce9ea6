// Feeds PDF bytes to the read-to-image exports through a host's stream source, which reports a length of
// its own: 0, the whole data, or less than the data. The source fills exactly the block it asks for, so
// the sanitizers see any read past the bytes handed over; every byte handed back is touched.
//
// Input: byte 0 chooses the export, the pixel format and the resolution; byte 1 how the length is told
// (bytes 2-3 the length when it is cut); the rest is the PDF.
#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Bigger inputs only slow the search down; the parsers meet every structure in small files.
constexpr size_t kMaxInput = 1 << 18;
constexpr size_t kHeader = 4;
constexpr int kPagesRendered = 2; // the stoppable exports stop after these
const int kPixelFormats[] = {1, 8, 24, 32};

struct Source {
    const uint8_t* bytes;
    size_t size;
    size_t length; // what the source reports
};

volatile unsigned gSink = 0;

void Touch(const unsigned char* bytes, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    gSink = gSink + sum;
}

int Supply(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    const auto* source = static_cast<const Source*>(userData);
    if (allocator(buffer, source->size) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    if (source->size > 0)
        std::memcpy(*buffer, source->bytes, source->size);
    *length = source->length;
    return PDF_OK;
}

void TouchInfo(void*, const char* json) {
    Touch(reinterpret_cast<const unsigned char*>(json), std::strlen(json));
}

void TouchPage(void*, const unsigned char* dib, int, int, int, int, int dibSize, int, int, int) {
    Touch(dib, static_cast<size_t>(dibSize));
}

int TouchPageEx(void*, const unsigned char* dib, int dibSize, int pageIndex, int, int, int, int) {
    Touch(dib, static_cast<size_t>(dibSize));
    return pageIndex + 1 >= kPagesRendered ? 1 : 0;
}

size_t ToldLength(const uint8_t* header, size_t size) {
    switch (header[1] % 4) {
    case 0:
        return 0;
    case 1: // anything up to 64 KiB, which may be shorter than the data
        return (static_cast<size_t>(header[2]) << 8 | header[3]) % (size + 1);
    default:
        return size;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader || size > kMaxInput)
        return 0;
    Source source{data + kHeader, size - kHeader, ToldLength(data, size - kHeader)};
    const int choice = data[0];
    const int pixelFormat = kPixelFormats[(choice >> 2) % 4];
    const double dpi = choice & 0x10 ? 18 : 9;
    void* user = &source;
    switch (choice % 4) {
    case 0:
        ReadPdfPageFromFileStream(user, pixelFormat, (choice >> 5) % 3, dpi, nullptr, Supply, TouchInfo,
                                  TouchPage);
        break;
    case 1:
        ReadPdfPageFromFileStreamEx(user, pixelFormat, (choice >> 5) % 3, dpi, nullptr, Supply, TouchInfo,
                                    TouchPageEx);
        break;
    case 2:
        ReadAllPdfPageFromFileStream(user, pixelFormat, dpi, nullptr, Supply, TouchInfo, TouchPage);
        break;
    default:
        ReadAllPdfPageFromFileStreamEx(user, pixelFormat, dpi, nullptr, Supply, TouchInfo, TouchPageEx);
        break;
    }
    return 0;
}
