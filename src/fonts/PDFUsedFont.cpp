/*
 * Carries text from UTF-8 to the codes a page shows it with. TextToGlyphs decodes the string and
 * finds a glyph per character; EncodeGlyphsForShowing passes glyphs to a written font, created for
 * the first non-empty text, which fills in the codes. WriteFontDefinition has to come after the
 * last text, as it writes what those calls gathered. Measuring uses the same glyph lookup but
 * leaves the written font untouched.
 */
#include "fonts/PDFUsedFont.h"

#include "base/TraceLog.h"
#include "base/Utf8Text.h"
#include "fonts/WrittenFontCFF.h"
#include "fonts/WrittenFontTrueType.h"

namespace kestrel {

namespace {

constexpr uint32_t kHighestGlyph = 0xFFFF; // PDF codes and CIDs are 16 bits

// Type 1 faces share the CFF writer. For a format without a writer the result is null, and
// EncodeGlyphsForShowing then returns no codes and font object 0.
std::unique_ptr<WrittenFont> CreateWrittenFont(ObjectsContext& objects, const FontFace& face) {
    switch (face.Format()) {
    case FontFormat::TrueType:
        return std::make_unique<WrittenFontTrueType>(objects, face);
    case FontFormat::Cff:
    case FontFormat::Type1:
        return std::make_unique<WrittenFontCFF>(objects, face);
    default:
        TRACE_LOG("Failure in FreeTypeFaceWrapper::CreateWrittenFontObject, could not find font writer "
                  "implementation for %s",
                  face.FormatName().c_str());
        return nullptr;
    }
}

} // namespace

PDFUsedFont::PDFUsedFont(std::unique_ptr<FontFace> face, ObjectsContext& objects, bool embedFonts)
    : face_(std::move(face)), objects_(objects), embedFonts_(embedFonts) {}

uint32_t PDFUsedFont::GlyphOf(char32_t codePoint) const {
    const uint32_t glyph = face_->GlyphForCodePoint(codePoint);
    // A glyph past 16 bits cannot be selected by a PDF code, so it counts as missing: 0x10000
    // gives 0.
    return glyph <= kHighestGlyph ? glyph : 0;
}

// Malformed bytes make the result false but do not stop the work: the decoded characters are still
// listed. A character without a glyph is listed as 0, so the list keeps one entry per decoded
// character.
bool PDFUsedFont::TextToGlyphs(const std::string& utf8, std::vector<GlyphWithCodePoints>& glyphs) const {
    glyphs.clear();
    bool complete = IsValidUtf8(utf8);
    if (!complete)
        TRACE_LOG("PDFUsedFont::TextToGlyphs, text is not valid UTF-8, malformed bytes are shown as U+FFFD");
    const std::vector<char32_t> codePoints = DecodeUtf8(utf8);
    glyphs.reserve(codePoints.size());
    for (char32_t codePoint : codePoints) {
        const uint32_t glyph = GlyphOf(codePoint);
        if (glyph == 0) {
            TRACE_LOG(
                "FreeTypeFaceWrapper::GetGlyphsForUnicodeText, failed to find glyph for charachter 0x%04x",
                static_cast<unsigned>(codePoint));
            complete = false;
        }
        glyphs.push_back(GlyphWithCodePoints{glyph, {codePoint}});
    }
    return complete;
}

bool PDFUsedFont::TranslateText(const std::string& utf8, std::vector<GlyphList>& glyphs) {
    std::vector<GlyphWithCodePoints> found;
    const bool complete = TextToGlyphs(utf8, found);
    glyphs.clear();
    // Each character gets a list of exactly one glyph, the form in which EncodeForShowing can pair
    // glyphs with characters again.
    for (const GlyphWithCodePoints& glyph : found)
        glyphs.push_back({glyph.glyph});
    return complete;
}

Status PDFUsedFont::EncodeForShowing(const std::vector<GlyphList>& glyphs, const std::string& utf8,
                                     EncodedText& encoded) {
    // The characters travel with the glyphs for the ToUnicode maps; they pair up one by one.
    const std::vector<char32_t> codePoints = DecodeUtf8(utf8);
    std::vector<GlyphWithCodePoints> text;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (uint32_t glyph : glyphs[i]) {
            GlyphWithCodePoints entry{glyph <= kHighestGlyph ? glyph : 0, {}};
            // Pairing goes by position, so it needs as many lists as characters and a single glyph
            // in this list. With 3 lists for 2 characters no glyph gets a character, yet all of
            // them are still passed on to be shown.
            if (glyphs[i].size() == 1 && codePoints.size() == glyphs.size())
                entry.codePoints.push_back(codePoints[i]);
            text.push_back(std::move(entry));
        }
    }
    encoded = EncodeGlyphsForShowing(text);
    return Status::Success;
}

IUsedFont::EncodedText PDFUsedFont::EncodeGlyphsForShowing(const std::vector<GlyphWithCodePoints>& glyphs,
                                                           bool shaped) {
    EncodedText encoded;
    if (glyphs.empty())
        return encoded;
    // Created only now so that a font without text has nothing to write; later texts add to the
    // same object.
    if (!written_)
        written_ = CreateWrittenFont(objects_, *face_);
    if (written_)
        written_->AppendGlyphs(glyphs, encoded, shaped);
    return encoded;
}

const ShapingFace& PDFUsedFont::Shaping() {
    if (!shaping_)
        shaping_ = std::make_unique<ShapingFace>(*face_);
    return *shaping_;
}

TextDimensions PDFUsedFont::MeasureText(const std::string& utf8, double fontSize) const {
    std::vector<GlyphWithCodePoints> glyphs;
    TextToGlyphs(utf8, glyphs);
    TextExtent extent;
    long pen = 0;
    for (const GlyphWithCodePoints& glyph : glyphs) {
        // Each glyph is placed at the sum of the advances before it: after widths 500 and 600 the
        // third starts at 1100. The pen runs in thousandths, and the font size enters only in
        // Dimensions.
        extent.Add(*face_, glyph.glyph, static_cast<double>(pen), 0);
        pen += face_->AdvanceWidth(glyph.glyph);
    }
    return extent.Dimensions(fontSize);
}

double PDFUsedFont::AdvanceWidth(const std::string& utf8) const {
    std::vector<GlyphWithCodePoints> glyphs;
    TextToGlyphs(utf8, glyphs);
    double advance = 0;
    // A character without a glyph adds the width of glyph 0, the glyph listed for it.
    for (const GlyphWithCodePoints& glyph : glyphs)
        advance += face_->AdvanceWidth(glyph.glyph);
    return advance;
}

Status PDFUsedFont::WriteFontDefinition() {
    return written_ ? written_->WriteFontDefinition(embedFonts_) : Status::Success;
}

} // namespace kestrel
