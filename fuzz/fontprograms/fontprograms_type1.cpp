// Reads Type 1 fonts (.pfb, .pfa, .t1) and converts them to CFF, whole and subset.
#include "FuzzOutput.h"
#include "Type1ToCffConverter.h"

using namespace kestrel::fontprograms;

// Converts a Type 1 font to CFF twice, first whole through an empty request, then cut down to a
// few of its own glyph names. Input whose face information cannot be read reaches neither
// conversion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput) {
        return 0;
    }
    ByteSpan file(data, size);
    Type1FaceInfo info;
    if (ReadType1FaceInfo(file, info) != FontProgramStatus::Ok) {
        return 0;
    }
    Type1CffFont whole;
    if (ConvertType1ToCff(file, {}, whole) == FontProgramStatus::Ok) {
        TouchBytes(whole.program);
    }
    Type1ToCffRequest request;
    // The first three listed names get codes 65, 66 and 67; a font that lists none leaves this
    // request empty too.
    for (size_t i = 0; i < info.glyphNames.size() && i < 3; ++i) {
        request.glyphNames.push_back(info.glyphNames[i]);
        request.codes.emplace_back(static_cast<uint8_t>(65 + i), info.glyphNames[i]);
    }
    Type1CffFont subset;
    if (ConvertType1ToCff(file, request, subset) == FontProgramStatus::Ok) {
        TouchBytes(subset.program);
    }
    return 0;
}
