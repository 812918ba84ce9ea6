/*
 * Checks written font programs by embedding them in PDFs and comparing the rendered pages with
 * those of the source font. Each test loads a font, writes a subset or a conversion, describes
 * both programs as a ProbeFont and calls ExpectSamePages, which demands byte-identical pages from
 * each of two readers. The codes must select the same glyphs in both PDFs: CID fonts take glyph
 * ids or CIDs, while simple fonts take the numbers from Codes, tied to glyph names by Differences.
 */
#include "CffSubsetWriter.h"
#include "FontProgramQueries.h"
#include "FontTestSupport.h"
#include "GlyphRaster.h"
#include "PdfFontProbe.h"
#include "TrueTypeSubsetWriter.h"
#include "Type1ToCffConverter.h"

#include <gtest/gtest.h>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

// The same text drawn by poppler and by MuPDF from a PDF that embeds the written program and from one
// that embeds the original font must give identical pages.
void ExpectSamePages(const std::string& name, const ProbeFont& written, const ProbeFont& original,
                     const std::vector<uint16_t>& writtenCodes, const std::vector<uint16_t>& originalCodes) {
    // Missing tools count as a failure, not a skip, so a machine without them cannot report
    // success.
    if (!ToolAvailable("pdftoppm") || !ToolAvailable("mutool")) {
        ADD_FAILURE() << "pdftoppm and mutool are needed";
        return;
    }
    std::string writtenPdf = WriteTempFile(name + "-written.pdf", MakeProbePdf(written, writtenCodes));
    std::string originalPdf = WriteTempFile(name + "-original.pdf", MakeProbePdf(original, originalCodes));
    for (auto render : {RenderWithPoppler, RenderWithMupdf}) {
        std::vector<uint8_t> writtenPage = render(writtenPdf);
        std::vector<uint8_t> originalPage = render(originalPdf);
        // An empty page stands for a reader error; without these two checks, two failed runs would
        // compare as equal. ASSERT leaves only this helper, not the calling test.
        ASSERT_FALSE(writtenPage.empty()) << "the reader failed or complained on " << writtenPdf;
        ASSERT_FALSE(originalPage.empty()) << "the reader failed or complained on " << originalPdf;
        EXPECT_TRUE(HasInk(writtenPage));
        EXPECT_EQ(writtenPage, originalPage) << name;
    }
}

// Gives one id per character in text order, repeats included, so the list can also serve as the
// codes to show. A character the font lacks becomes glyph 0.
std::vector<uint16_t> GlyphsOfText(const RasterFace& face, const std::u32string& text) {
    std::vector<uint16_t> glyphs;
    for (char32_t c : text) {
        glyphs.push_back(static_cast<uint16_t>(face.GlyphOfChar(c)));
    }
    return glyphs;
}

const std::u32string kLatinText = U"Kestrel \u00c5ngstr\u00f6m fi\u00e9";

TEST(PdfEmbedding, TrueTypeSubsetAsFontFile2) {
    std::vector<uint8_t> file = ReadFile(paths::kDejaVuSans);
    RasterFace face(file);
    std::vector<uint16_t> glyphs = GlyphsOfText(face, kLatinText);
    TrueTypeSubset subset;
    ASSERT_EQ(WriteTrueTypeSubset(Span(file), 0, glyphs, subset), FontProgramStatus::Ok);
    ProbeFont written{ProbeFont::Kind::TrueTypeCid, subset.program, {}, {}};
    ProbeFont original{ProbeFont::Kind::TrueTypeCid, file, {}, {}};
    // Both PDFs show the same codes under an identity glyph map, so the pages match only if the
    // subset keeps the source's glyph ids.
    ExpectSamePages("truetype", written, original, glyphs, glyphs);
}

TEST(PdfEmbedding, CidKeyedCjkSubsetAsCidFontType0C) {
    std::vector<uint8_t> file = ReadFile(paths::kNotoSansCjk);
    RasterFace face(file, 0);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = GlyphsOfText(face, U"\u65e5\u672c\u8a9e\u3072\u3089\u304c\u306a\u30ab\u30bfKestrel");
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    CffFaceInfo info;
    ASSERT_EQ(ReadCffFaceInfo(cff, info), FontProgramStatus::Ok);
    std::vector<uint16_t> cids;
    for (uint16_t glyph : request.glyphIds) {
        // A reader selects glyphs of a CID-keyed CFF by CID, which may differ from the glyph id,
        // so the ids are translated through the source font's table. The same CIDs go to both
        // PDFs, so the subset has to preserve them.
        cids.push_back(info.cids[glyph]);
    }
    ProbeFont written{ProbeFont::Kind::CffCid, subset.program, {}, {}};
    // ProbeFont owns its program, so the CFF bytes are copied out of the collection.
    ProbeFont original{ProbeFont::Kind::CffCid, std::vector<uint8_t>(cff.data, cff.data + cff.size), {}, {}};
    ExpectSamePages("cjk", written, original, cids, cids);
}

TEST(PdfEmbedding, NameKeyedCffTurnedCidKeyed) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusSansOtf);
    RasterFace face(file);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    // The source selects glyphs by name and has no CIDs of its own; this kind asks the writer for
    // a CID-keyed program all the same.
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = GlyphsOfText(face, kLatinText);
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    // CIDs are the source glyph ids, which is how an OpenType font program is addressed too.
    ProbeFont written{ProbeFont::Kind::CffCid, subset.program, {}, {}};
    ProbeFont original{ProbeFont::Kind::OpenTypeCid, file, {}, {}};
    ExpectSamePages("cff-to-cid", written, original, request.glyphIds, request.glyphIds);
}

std::vector<std::pair<uint8_t, std::string>> Differences(const std::vector<std::string>& names) {
    std::vector<std::pair<uint8_t, std::string>> differences;
    for (size_t i = 0; i < names.size(); ++i) {
        // Numbering starts at 65 and must stay in step with Codes: the third name gets 67. A byte
        // has room for 191 names, the last at 255, before the code would wrap.
        differences.emplace_back(static_cast<uint8_t>(65 + i), names[i]);
    }
    return differences;
}

std::vector<uint16_t> Codes(size_t count) {
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < count; ++i) {
        codes.push_back(static_cast<uint16_t>(65 + i));
    }
    return codes;
}

TEST(PdfEmbedding, NameKeyedSubsetAsType1C) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanOtf);
    RasterFace face(file);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    // The kind keeps its default here. The PDF reaches the glyphs by name, so this test does not
    // depend on the glyph ids in the subset.
    request.glyphIds = GlyphsOfText(face, kLatinText);
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    std::vector<std::string> names;
    for (uint16_t glyph : request.glyphIds) {
        // Names come from the source face and go to both fonts. A repeated letter gets a code for
        // each place: the two e's of Kestrel are 66 and 70.
        names.push_back(face.NameOfGlyph(glyph));
    }
    ProbeFont written{ProbeFont::Kind::Type1C, subset.program, Differences(names), {}};
    ProbeFont original{ProbeFont::Kind::OpenTypeSimple, file, Differences(names), {}};
    ExpectSamePages("type1c", written, original, Codes(names.size()), Codes(names.size()));
}

// The segments of a PFB are the three parts a FontFile stream wants.
ProbeFont Type1FontFile(const std::vector<uint8_t>& pfb, const std::vector<std::string>& names) {
    ProbeFont font{ProbeFont::Kind::Type1, {}, Differences(names), {}};
    size_t position = 0;
    // At most three segments are taken, so an end marker after them stays out of the program.
    for (int part = 0; part < 3 && position + 6 <= pfb.size(); ++part) {
        // The length is little-endian in bytes 2 to 5 of the 6-byte segment header: 10 02 00 00 in
        // hex is 528, which moves position from 0 to 534.
        size_t length = size_t(pfb[position + 2]) | (size_t(pfb[position + 3]) << 8) |
                        (size_t(pfb[position + 4]) << 16) | (size_t(pfb[position + 5]) << 24);
        font.program.insert(font.program.end(), pfb.begin() + static_cast<long>(position + 6),
                            pfb.begin() + static_cast<long>(position + 6 + length));
        font.type1Lengths[part] = length;
        position += 6 + length;
    }
    return font;
}

TEST(PdfEmbedding, Type1ConvertedToType1C) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusSansPfb);
    std::vector<std::string> names = {"K", "e", "s", "t", "r", "l", "Aring", "odieresis", "fi", "eacute"};
    Type1ToCffRequest request;
    // The glyphs are requested by name, and the same list numbers them in both PDFs, so its order
    // fixes the codes.
    request.glyphNames = names;
    Type1CffFont converted;
    ASSERT_EQ(ConvertType1ToCff(Span(file), request, converted), FontProgramStatus::Ok);
    ProbeFont written{ProbeFont::Kind::Type1C, converted.program, Differences(names), {}};
    ExpectSamePages("type1", written, Type1FontFile(file, names), Codes(names.size()), Codes(names.size()));
}

} // namespace
