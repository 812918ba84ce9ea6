#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

class PDFPage;
class ImagePageWriter;

// A bitmap drawn in the box of the placement JSON, encoded with the compression code of the call.
int AddDibToPage(ImagePageWriter& writer, PDFPage& page, const char* placementJson, const uint8_t* dib,
                 size_t dibSize, int compression);

// Encoded image bytes drawn in the box of the placement JSON: a JPEG may be embedded unchanged
// (turned by its EXIF orientation under jpegMode 1), anything else is decoded and encoded again.
int AddEncodedImageToPage(ImagePageWriter& writer, PDFPage& page, const char* placementJson,
                          const uint8_t* bytes, size_t size, int compression);

} // namespace kestrel
