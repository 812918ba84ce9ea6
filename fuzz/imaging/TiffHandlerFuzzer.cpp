// TIFF bytes straight into the TIFF image handler: directory analysis, copy or decode, the XObject.
#include "engine/OutputStringBufferStream.h"
#include "engine/PdfDocumentWriter.h"
#include "images/TiffImageHandler.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kMaxInput = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    kestrel::OutputStringBufferStream output;
    kestrel::PdfDocumentWriter engine;
    engine.StartPdfStream(output, 15, kestrel::LogSettings(), kestrel::WriterOptions());
    kestrel::CreateImageXObjectFromTIFFFile(engine.Objects(), data, size);
    unsigned sum = 0;
    for (unsigned char byte : output.Bytes())
        sum += byte;
    return static_cast<int>(sum & 0);
}
