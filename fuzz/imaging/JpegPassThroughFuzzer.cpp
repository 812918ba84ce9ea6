// Encoded bytes for AddImageToPage: the JPEG header reader of pass-through, EXIF orientation, or the
// decode and re-encode path for everything else.
#include "FuzzDocument.h"

#include <initializer_list>

namespace {

constexpr size_t kMaxInput = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    for (const char* config : {"{}", "{\"jpegMode\": 1}"}) {
        FuzzDocument document(config);
        AddImageToPage(document.Writer(), document.Page(), "{\"imageWidth\": 50, \"imageHeight\": 40}", data,
                       size, 0);
    }
    return 0;
}
