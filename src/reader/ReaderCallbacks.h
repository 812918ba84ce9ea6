#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>

namespace kestrel {

// What a page callback of the reader needs to reach the host's PageImageCallback.
struct PageCallbackContext {
    PageImageCallback hostCallback = nullptr;
    void* userData = nullptr;
    int lastReportedValue = 0;
};

// The reader reports the page count through this before the pages.
void ReportValue(void* context, int value);
// Hands a rendered page to the host; the host cannot stop the rendering.
int ForwardPage(int ignored, void* context, const unsigned char* dib, int pageIndex, int width, int height,
                int bitsPerPixel, int dibSize, int dpi);

// Decodes the reader's information JSON for a PdfInfoCallback.
struct InfoDecoderContext {
    PdfInfoCallback callback = nullptr;
    void* userData = nullptr;
};
void DecodeInformation(void* context, const char* json);

// Stores a merged or split document at the path held by context (see platform::ReplacedFile: a target
// is changed only by a complete document); non-zero when it cannot.
int OutputFileWriter(void* context, const unsigned char* bytes, size_t length);

} // namespace kestrel
