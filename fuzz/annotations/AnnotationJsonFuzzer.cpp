// Feeds annotation JSON to AddAnnotationToPage on a fresh page and finishes the document, touching every
// output byte so the sanitizers see it. The first byte chooses the writer's configuration.
#include "../WriterFuzzing.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr size_t kMaxInput = 1 << 16;

const char* const kConfigurations[] = {
    "{}",
    R"({"version": 11})",
    R"({"version": 17, "createOptions": {"compressStreams": false}})",
    R"({"pdfOutputType": 2})",
    R"({"encryptOptions": {"enabled": true, "userPassword": "u", "ownerPassword": "o"}})",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput)
        return 0;
    const char* configuration = fuzzing::PickConfiguration(data[0], kConfigurations);
    const std::string json(reinterpret_cast<const char*>(data + 1), size - 1);
    int code = 0;
    PdfWriter* writer = PDFInitFromJsonString(configuration, nullptr, &code);
    if (!writer)
        return 0;
    PdfPage* page = AddPdfPage(writer, 300, 300);
    AddAnnotationToPage(writer, page, json.c_str());
    EndWritePdfPage(writer, page);
    return fuzzing::ReadAndRelease(writer) == 0xFFFFFFFFu ? 1 : 0;
}
