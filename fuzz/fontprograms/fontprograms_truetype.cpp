// Subsets TrueType fonts and collections and reads their embedding permission.
#include "FontProgramQueries.h"
#include "FuzzOutput.h"
#include "SfntFace.h"
#include "TrueTypeSubsetWriter.h"

using namespace kestrel::fontprograms;

// Counts the faces in the input, then reads the embedding permission and writes a subset of five
// fixed glyph numbers for each face it visits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput) {
        return 0;
    }
    ByteSpan file(data, size);
    unsigned faces = SfntFace::CountFaces(file);
    // A collection that claims 1000 faces still costs two passes; a count of 0 costs none.
    for (unsigned face = 0; face < 2 && face < faces; ++face) {
        EmbeddingPermission permission;
        ReadEmbeddingPermission(file, face, permission);
        TrueTypeSubset subset;
        if (WriteTrueTypeSubset(file, face, {1, 2, 3, 10, 40}, subset) == FontProgramStatus::Ok) {
            TouchBytes(subset.program);
        }
    }
    return 0;
}
