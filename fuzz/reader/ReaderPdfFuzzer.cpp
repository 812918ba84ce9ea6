// Feeds PDF bytes to the reader's page count, content kinds, information, annotations and
// low-resolution rendering, touching every byte handed back so the sanitizers see it.
#include <kestrelpdf/kestrelpdfr.h>

#include <cstddef>
#include <cstdint>

namespace {

// Bigger inputs only slow the search down; the parsers meet every structure in small files.
constexpr size_t kMaxInput = 1 << 20;
constexpr double kDpi = 9;
constexpr int kPagesRendered = 2;

volatile unsigned gSink = 0;

void Touch(const unsigned char* bytes, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum += bytes[i];
    }
    gSink = gSink + sum;
}

void TouchText(void*, const char* text) {
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    Touch(reinterpret_cast<const unsigned char*>(text), length);
}

int TouchPage(void*, const unsigned char* dib, int dibSize, int pageIndex, int, int, int, int) {
    Touch(dib, static_cast<size_t>(dibSize));
    return pageIndex + 1 >= kPagesRendered ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    int length = static_cast<int>(size);
    int pageCount = 0;
    if (GetPdfFileStreamPageCount(data, length, &pageCount, nullptr) != 0) {
        return 0;
    }
    int kinds = 0;
    GetPdfContentType(data, length, &kinds, nullptr);
    ReadPDFStreamInfoAsJson(data, length, nullptr, nullptr, TouchText);
    GetPdfAnnot(data, static_cast<long long>(size), -1, nullptr, TouchText, nullptr);
    ReadAllPdfStreamPageToImageEx(data, length, kDpi, 24, nullptr, nullptr, TouchPage);
    ReadPdfStreamPageToImageEx(data, length, 1, kDpi, pageCount - 1, nullptr, nullptr, TouchPage);
    return 0;
}
