/*
 * Finds out whether a font program can be subset by making a small trial subset and discarding it.
 * TrySubset picks the subsetter or converter by the face's format, and CanWriteFontProgram turns
 * its status into a yes or no, logging the reason for a no.
 */
#include "fonts/FontProgramCheck.h"

#include "base/TraceLog.h"
#include "fonts/FontFace.h"
#include "fonts/programs/FontPrograms.h"

namespace kestrel {

using namespace fontprograms;

namespace {

FontProgramStatus TrySubset(const FontFace& face) {
    const ByteSpan file(face.Bytes(), face.Length());
    switch (face.Format()) {
    case FontFormat::TrueType: {
        TrueTypeSubset subset;
        return WriteTrueTypeSubset(file, face.FaceIndex(), {0}, subset);
    }
    case FontFormat::Cff: {
        ByteSpan cff;
        CffFaceInfo info;
        // The CFF data has to be located and its face info read first, because the request must
        // say whether the font is CID-keyed or name-keyed. A failure in either step ends the trial
        // with that step's status.
        FontProgramStatus status = FindCffData(file, face.FaceIndex(), cff);
        if (status == FontProgramStatus::Ok)
            status = ReadCffFaceInfo(cff, info);
        if (status != FontProgramStatus::Ok)
            return status;
        CffSubsetRequest request;
        request.kind = info.cidKeyed ? CffSubsetKind::CidKeyed : CffSubsetKind::NameKeyed;
        request.glyphIds = {0};
        CffSubset subset;
        return WriteCffSubset(cff, request, subset);
    }
    case FontFormat::Type1: {
        Type1ToCffRequest request;
        // This request takes glyph names, so .notdef stands where the other formats pass glyph 0.
        request.glyphNames = {".notdef"};
        Type1CffFont font;
        return ConvertType1ToCff(file, request, font);
    }
    default:
        return FontProgramStatus::WrongFormat;
    }
}

} // namespace

bool CanWriteFontProgram(const FontFace& face) {
    const FontProgramStatus status = TrySubset(face);
    if (status == FontProgramStatus::Ok)
        return true;
    TRACE_LOG("UsedFontsRepository::GetFontForFile, the font program cannot be embedded: %s",
              DescribeStatus(status));
    return false;
}

} // namespace kestrel
