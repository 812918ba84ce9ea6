/*
 * Turns the glyph sets gathered in simple_ and composite_ into PDF font definitions. AddToSimple
 * decides whether a run of text fits the one-byte font. Later WriteFontDefinition writes each
 * representation that is referenced, and both paths go through EmbedProgram for the font name and
 * the subset program before the dictionaries are written. The composite path also feeds the
 * subset's glyph list back into composite_, so embedding has to come before WriteCompositeFont.
 */
#include "fonts/WrittenFontTrueType.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/CompositeFontWriter.h"
#include "fonts/FontFace.h"
#include "fonts/FontFileStream.h"
#include "fonts/SimpleFontWriter.h"
#include "fonts/WinAnsiEncoding.h"
#include "fonts/programs/FontPrograms.h"

namespace kestrel {

namespace {

constexpr char32_t kBullet = 0x2022;

// A glyph gets a simple code only if it stands for exactly one character, so a ligature with two
// code points, or a glyph with none, yields nullopt. The bullet is turned down before the WinAnsi
// lookup.
std::optional<uint8_t> SimpleCodeOf(const GlyphWithCodePoints& glyph) {
    if (glyph.codePoints.size() != 1 || glyph.codePoints.front() == kBullet)
        return std::nullopt;
    return winansi::CodeFor(glyph.codePoints.front());
}

} // namespace

bool WrittenFontTrueType::AddToSimple(const std::vector<GlyphWithCodePoints>& text) {
    // The whole run is checked before anything is added: one glyph without a code refuses the run
    // and leaves simple_ as it was.
    for (const GlyphWithCodePoints& glyph : text)
        if (!SimpleCodeOf(glyph))
            return false;
    // Glyph 0 takes code 0 and no characters before the first real glyph is added.
    if (simple_->Empty())
        simple_->Add(0, 0, {});
    for (const GlyphWithCodePoints& glyph : text)
        if (!simple_->Holds(glyph.glyph))
            simple_->Add(glyph.glyph, *SimpleCodeOf(glyph), glyph.codePoints);
    return true;
}

Status WrittenFontTrueType::EmbedProgram(const FontRepresentation& representation, bool embed,
                                         std::string& fontName, ObjectId& fontFile,
                                         std::vector<uint16_t>& kept) {
    // Set before the early returns, so a Success without a program still leaves a defined value.
    fontFile = 0;
    fontName = face_.PostScriptName();
    if (!embed)
        return Status::Success;
    fontName = objects_.NextSubsetPrefix() + "+" + fontName;
    using namespace fontprograms;
    const ByteSpan file(face_.Bytes(), face_.Length());
    // A refusal to embed is not an error: the caller goes on to write the definition, with kept
    // left empty.
    if (!FaceMayBeEmbedded(face_))
        return Status::Success;
    TrueTypeSubset subset;
    const FontProgramStatus status =
        WriteTrueTypeSubset(file, face_.FaceIndex(), representation.GlyphIds(), subset);
    if (status != FontProgramStatus::Ok) {
        TRACE_LOG("TrueTypeEmbeddedFontWriter::WriteEmbeddedFont, failed to write embedded font program (%s)",
                  DescribeStatus(status));
        return Status::Failure;
    }
    kept = subset.keptGlyphs;
    return WriteTrueTypeFontFile(objects_, subset.program, fontFile);
}

Status WrittenFontTrueType::WriteSimple(bool embed) {
    // Checked first because EmbedProgram builds the font name from the PostScript name.
    if (face_.PostScriptName().empty()) {
        TRACE_LOG("TrueTypeANSIFontWriter::WriteFont, unexpected failure. no postscript font name for font");
        return Status::Failure;
    }
    SimpleFontRequest request;
    request.subtype = "TrueType";
    request.descriptor.fontFileKey = "FontFile2";
    // Filled but not used here: component glyphs have no character code, so a simple font has
    // nothing to list for them.
    std::vector<uint16_t> kept;
    if (Failed(EmbedProgram(*simple_, embed, request.descriptor.fontName, request.descriptor.fontFile, kept)))
        return Status::Failure;
    return WriteSimpleFont(objects_, face_, *simple_, request);
}

Status WrittenFontTrueType::WriteComposite(bool embed) {
    if (face_.PostScriptName().empty()) {
        TRACE_LOG("CIDFontWriter::WriteFont, unexpected failure. no postscript font name for font");
        return Status::Failure;
    }
    CompositeFontRequest request;
    request.descendantSubtype = "CIDFontType2";
    // Holds only while CidOf returns the glyph index unchanged.
    request.identityCidToGid = true;
    request.descriptor.fontFileKey = "FontFile2";
    std::vector<uint16_t> kept;
    if (Failed(
            EmbedProgram(*composite_, embed, request.descriptor.fontName, request.descriptor.fontFile, kept)))
        return Status::Failure;
    // The components of composite glyphs are CIDs of the program too: CIDSet and widths name them (they
    // stand for no characters).
    for (uint16_t glyph : kept)
        composite_->Add(glyph, CidOf(glyph), {});
    return WriteCompositeFont(objects_, face_, *composite_, request);
}

Status WrittenFontTrueType::WriteFontDefinition(bool embed) {
    // The simple font goes first, and its failure returns before the composite font is tried.
    if (Referenced(simple_) && Failed(WriteSimple(embed))) {
        TRACE_LOG("WrittenFontTrueType::WriteFontDefinition, Failed to write Ansi font definition");
        return Status::Failure;
    }
    if (Referenced(composite_) && Failed(WriteComposite(embed))) {
        TRACE_LOG("WrittenFontTrueType::WriteFontDefinition, Failed to write CID font definition");
        return Status::Failure;
    }
    return Status::Success;
}

} // namespace kestrel
