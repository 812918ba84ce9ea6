// Reads bare CFF and OpenType-CFF fonts and writes both kinds of subset.
#include "CffSubsetWriter.h"
#include "FontProgramQueries.h"
#include "FuzzOutput.h"

using namespace kestrel::fontprograms;

// Looks for the CFF data in the input, gives up if there is none, and otherwise writes two subsets
// from the same span, one name-keyed and one CID-keyed, reading the bytes of each that succeeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput) {
        return 0;
    }
    ByteSpan cff;
    if (FindCffData(ByteSpan(data, size), 0, cff) != FontProgramStatus::Ok) {
        return 0;
    }
    CffFaceInfo info;
    ReadCffFaceInfo(cff, info);
    for (CffSubsetKind kind : {CffSubsetKind::NameKeyed, CffSubsetKind::CidKeyed}) {
        CffSubsetRequest request;
        request.kind = kind;
        request.glyphIds = {1, 2, 3, 5, 8};
        // Codes 65 and 67 share glyph 1, while glyphs 3, 5 and 8 are requested without a code.
        request.codes = {{65, 1}, {66, 2}, {67, 1}};
        CffSubset subset;
        if (WriteCffSubset(cff, request, subset) == FontProgramStatus::Ok) {
            TouchBytes(subset.program);
        }
    }
    return 0;
}
