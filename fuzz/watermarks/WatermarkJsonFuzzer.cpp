// Feeds watermark JSON and picture bytes to the writer-wide and host-held watermarks, paints them on an
// image page and a page of the host, and finishes the document, touching every output byte. Input: one
// byte choosing the configuration, the JSON, a NUL, then the bytes taken as the picture.
#include "../WriterFuzzing.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxInput = 1 << 16;

const char* const kConfigurations[] = {"{\"pageType\": 2}", "{\"pdfOutputType\": 2}", "{\"version\": 14}"};

// A white 2 x 2 bitmap, 24 bits, 72 dpi.
const unsigned char kDib[] = {40,   0,    0,   0,   2, 0, 0,   0,   2,   0,   0,    0,    1,   0,
                              24,   0,    0,   0,   0, 0, 16,  0,   0,   0,   0x13, 0x0b, 0,   0,
                              0x13, 0x0b, 0,   0,   0, 0, 0,   0,   0,   0,   0,    0,    255, 255,
                              255,  255,  255, 255, 0, 0, 255, 255, 255, 255, 255,  255,  0,   0};

int SupplyDib(void*, void** buffer, size_t* size, BufferAllocator allocator, unsigned, unsigned) {
    if (allocator(buffer, sizeof kDib) != 0)
        return 1;
    std::memcpy(*buffer, kDib, sizeof kDib);
    *size = sizeof kDib;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput)
        return 0;
    const char* configuration = fuzzing::PickConfiguration(data[0], kConfigurations);
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find('\0');
    const std::string json = rest.substr(0, split);
    const std::string picture = split == std::string::npos ? std::string() : rest.substr(split + 1);
    const auto* pictureBytes = reinterpret_cast<const unsigned char*>(picture.data());
    int code = 0;
    PdfWriter* writer = PDFInitFromJsonString(configuration, nullptr, &code);
    if (!writer)
        return 0;
    SetImageWatermark(writer, json.c_str(), pictureBytes, picture.size());
    CreatePageFromImageDIB(writer, nullptr, 1, SupplyDib);
    SetTextWatermark(writer, json.c_str(), nullptr, 0, "DejaVu Sans");
    CreatePageFromImageDIB(writer, nullptr, 1, SupplyDib);
    PdfWatermark* held = NewImageWatermark(writer, json.c_str(), pictureBytes, picture.size(), &code);
    PdfWatermarkForm* form = NewWatermarkFormXObject(writer, held, &code);
    PdfPage* page = AddPdfPage(writer, 200, 100);
    AddImageWatermarkToPage(writer, page, held, form);
    AddImageWatermarkToPage(writer, page, held, nullptr);
    EndWritePdfPage(writer, page);
    FreeWatermarkAndFormXObject(writer, held, form);
    return fuzzing::ReadAndRelease(writer) == 0xFFFFFFFFu ? 1 : 0;
}
