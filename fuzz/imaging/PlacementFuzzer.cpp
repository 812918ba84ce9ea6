// Placement JSON of any shape for a small bitmap: parse, opacity, matrix, content stream.
#include "FuzzDocument.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 16;

// A 4 x 2 bilevel DIB with a black and white table.
std::vector<uint8_t> SmallDib() {
    std::vector<uint8_t> dib(40 + 8 + 8, 0);
    dib[0] = 40;
    dib[4] = 4;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 1;
    dib[32] = 2;
    dib[44] = dib[45] = dib[46] = 255;
    dib[48] = 0xA0;
    dib[52] = 0x50;
    return dib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    static const std::vector<uint8_t> dib = SmallDib();
    const std::string placement(reinterpret_cast<const char*>(data), size);
    FuzzDocument document;
    AddDIBToPage(document.Writer(), document.Page(), placement.c_str(), dib.data(),
                 static_cast<int>(dib.size()), 3);
    return 0;
}
