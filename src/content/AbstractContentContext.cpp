/*
 * Turns drawing calls into PDF content stream operators, with the operands written ahead of their
 * keyword as the syntax demands. The operator methods begin with StartOperator, which opens the
 * stream and registers procedure sets, and those that paint also tell NotePaint. Text takes a
 * longer path: SelectFont only records a font and size, the Show methods have glyphs encoded by a
 * font, and Tf is written just before showing if the font resource or size differs from the last
 * one written. The graphic state stack holds both the selected and the written font, so q and Q
 * must go through these methods rather than WriteRaw.
 */
#include "content/AbstractContentContext.h"

#include "base/HostLog.h"
#include "base/TraceLog.h"
#include "base/Utf8Text.h"
#include "engine/DocumentContext.h"
#include "engine/PdfTextString.h"
#include "engine/UnicodeString.h"
#include "fonts/IUsedFont.h"
#include "fonts/PDFUsedFont.h"
#include "text/ShapedLine.h"

#include <cmath>
#include <cstdio>

namespace kestrel {

namespace {

// Differences of position below this (in thousandths of the em) are rounding, not placement.
constexpr double kSmallestAdjustment = 0.001;

// The leading space lets names be strung together straight after "for" in the log line. Four
// digits are the minimum, not a limit: 0x41 gives " U+0041" and 0x1F600 gives " U+1F600". Even
// eight hex digits fit the buffer with the terminator.
std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

void LogLeftOut(const std::string& names) {
    HostLog::Write("Text: the font has no glyph for%s; left out, archival output may not show .notdef\n",
                   names.c_str());
}

} // namespace

// EnsureStream has to come first, because it binds writer_ to the stream; a token put before it
// would have nowhere to go. The methods therefore call this before their first operand, not just
// before the keyword.
void AbstractContentContext::StartOperator(bool text) {
    EnsureStream();
    Resources().AddProcSet("PDF");
    if (text)
        Resources().AddProcSet("Text");
}

void AbstractContentContext::q() {
    StartOperator();
    writer_.PutKeyword("q");
    graphicStates_.Push();
}

// The keyword is already in the stream when the state is popped, so a failure tells the caller
// about it but takes nothing back.
Status AbstractContentContext::Q() {
    StartOperator();
    writer_.PutKeyword("Q");
    return graphicStates_.Pop();
}

void AbstractContentContext::cm(double a, double b, double c, double d, double e, double f) {
    StartOperator();
    for (double value : {a, b, c, d, e, f})
        writer_.PutReal(value);
    writer_.PutKeyword("cm");
}

void AbstractContentContext::w(double width) {
    StartOperator();
    writer_.PutReal(width);
    writer_.PutKeyword("w");
}

void AbstractContentContext::J(int lineCap) {
    StartOperator();
    writer_.PutInteger(lineCap);
    writer_.PutKeyword("J");
}

void AbstractContentContext::j(int lineJoin) {
    StartOperator();
    writer_.PutInteger(lineJoin);
    writer_.PutKeyword("j");
}

void AbstractContentContext::M(double miterLimit) {
    StartOperator();
    writer_.PutReal(miterLimit);
    writer_.PutKeyword("M");
}

// An empty array is valid and gives a solid line. The array is closed with a space because the
// phase and the keyword still follow it.
void AbstractContentContext::d(const std::vector<double>& dashArray, double phase) {
    StartOperator();
    writer_.OpenArray();
    for (double value : dashArray)
        writer_.PutReal(value);
    writer_.CloseArray(TokenEnd::Space);
    writer_.PutReal(phase);
    writer_.PutKeyword("d");
}

void AbstractContentContext::gs(const std::string& resourceName) {
    StartOperator();
    writer_.PutName(resourceName);
    writer_.PutKeyword("gs");
}

void AbstractContentContext::RG(double r, double g, double b) {
    StartOperator();
    for (double value : {r, g, b})
        writer_.PutReal(value);
    writer_.PutKeyword("RG");
}

void AbstractContentContext::rg(double r, double g, double b) {
    StartOperator();
    for (double value : {r, g, b})
        writer_.PutReal(value);
    writer_.PutKeyword("rg");
}

void AbstractContentContext::k(double c, double m, double y, double black) {
    StartOperator();
    for (double value : {c, m, y, black})
        writer_.PutReal(value);
    writer_.PutKeyword("k");
}

void AbstractContentContext::m(double x, double y) {
    StartOperator();
    writer_.PutReal(x);
    writer_.PutReal(y);
    writer_.PutKeyword("m");
}

void AbstractContentContext::l(double x, double y) {
    StartOperator();
    writer_.PutReal(x);
    writer_.PutReal(y);
    writer_.PutKeyword("l");
}

void AbstractContentContext::c(double x1, double y1, double x2, double y2, double x3, double y3) {
    StartOperator();
    for (double value : {x1, y1, x2, y2, x3, y3})
        writer_.PutReal(value);
    writer_.PutKeyword("c");
}

void AbstractContentContext::h() {
    StartOperator();
    writer_.PutKeyword("h");
}

void AbstractContentContext::S() {
    StartOperator();
    NotePaint();
    writer_.PutKeyword("S");
}

void AbstractContentContext::f() {
    StartOperator();
    NotePaint();
    writer_.PutKeyword("f");
}

void AbstractContentContext::fStar() {
    StartOperator();
    NotePaint();
    writer_.PutKeyword("f*");
}

void AbstractContentContext::B() {
    StartOperator();
    NotePaint();
    writer_.PutKeyword("B");
}

void AbstractContentContext::BStar() {
    StartOperator();
    NotePaint();
    writer_.PutKeyword("B*");
}

// Ends the path without painting it, so unlike S, f and B it doesn't call NotePaint.
void AbstractContentContext::n() {
    StartOperator();
    writer_.PutKeyword("n");
}

void AbstractContentContext::Do(const std::string& resourceName) {
    StartOperator();
    NotePaint();
    writer_.PutName(resourceName);
    writer_.PutKeyword("Do");
}

void AbstractContentContext::BT() {
    StartOperator(true);
    writer_.PutKeyword("BT");
}

void AbstractContentContext::ET() {
    StartOperator(true);
    writer_.PutKeyword("ET");
}

void AbstractContentContext::Tc(double spacing) {
    StartOperator(true);
    writer_.PutReal(spacing);
    writer_.PutKeyword("Tc");
}

void AbstractContentContext::Tw(double spacing) {
    StartOperator(true);
    writer_.PutReal(spacing);
    writer_.PutKeyword("Tw");
}

void AbstractContentContext::Tr(int mode) {
    StartOperator(true);
    writer_.PutInteger(mode);
    writer_.PutKeyword("Tr");
}

void AbstractContentContext::Tz(double scale) {
    StartOperator(true);
    writer_.PutReal(scale);
    writer_.PutKeyword("Tz");
}

void AbstractContentContext::Td(double x, double y) {
    StartOperator(true);
    writer_.PutReal(x);
    writer_.PutReal(y);
    writer_.PutKeyword("Td");
}

void AbstractContentContext::Tm(double a, double b, double c, double d, double e, double f) {
    StartOperator(true);
    for (double value : {a, b, c, d, e, f})
        writer_.PutReal(value);
    writer_.PutKeyword("Tm");
}

// Records what the stream now has selected, which SelectWrittenFont compares against. It leaves
// currentFont alone, so ShowText keeps using the font given to SelectFont.
void AbstractContentContext::Tf(const std::string& fontResourceName, double size) {
    StartOperator(true);
    writer_.PutName(fontResourceName);
    writer_.PutReal(size);
    writer_.PutKeyword("Tf");
    GraphicState& state = graphicStates_.Current();
    state.writtenFontName = fontResourceName;
    state.writtenFontSize = size;
}

void AbstractContentContext::Ts(double rise) {
    StartOperator(true);
    writer_.PutReal(rise);
    writer_.PutKeyword("Ts");
}

// Produces /Span, a dictionary with the ActualText entry, then BDC. BDC raises the marked depth,
// so anything painted until the matching EMC counts as marked content.
void AbstractContentContext::BeginActualText(const std::string& utf8) {
    StartOperator();
    writer_.PutName("Span");
    writer_.WriteRaw("<<");
    writer_.PutName("ActualText");
    writer_.PutLiteralString(PdfTextStringFromUTF8(utf8), TokenEnd::None);
    writer_.WriteRaw(">> ");
    BDC();
}

void AbstractContentContext::BDC() {
    StartOperator();
    writer_.PutKeyword("BDC");
    ++markedDepth_;
}

void AbstractContentContext::BMC() {
    StartOperator();
    writer_.PutKeyword("BMC");
    ++markedDepth_;
}

void AbstractContentContext::EMC() {
    StartOperator();
    writer_.PutKeyword("EMC");
    // An EMC without an opening operator must not push the depth to -1: the next BMC would bring
    // it to 0, and painting inside that sequence would be reported as untagged.
    if (markedDepth_ > 0)
        --markedDepth_;
}

// The depth counts nested sequences: after BMC, BDC and one EMC it is 1, and painting is still
// inside marked content. The callback is cleared after its first use, so one context reports at
// most once per callback set.
void AbstractContentContext::NotePaint() {
    if (markedDepth_ == 0 && untaggedPaint_) {
        untaggedPaint_();
        untaggedPaint_ = nullptr;
    }
}

void FollowArchivalRules(DocumentContext& document, AbstractContentContext& content) {
    content.SetDropMissingGlyphs(document.OutputType() != 0);
    // The callback keeps a reference to the document, so the document must outlive the content
    // context or at least its last paint operator.
    if (document.Structure())
        content.SetUntaggedPaintReport([&document] {
            document.MarkUntagged("a page has content outside tagged content and artifacts");
        });
}

// The bytes bypass all bookkeeping: no procedure set is added, no paint is noted, and neither the
// marked depth nor the written font changes. Operators that affect those belong in their own
// methods.
void AbstractContentContext::WriteRaw(const std::string& bytes) {
    EnsureStream();
    writer_.WriteRaw(bytes);
}

// Writes nothing to the stream. The font resource is known only once text has been encoded, so Tf
// waits for SelectWrittenFont. The pointer isn't owned and must stay valid while text is shown
// with it.
void AbstractContentContext::SelectFont(IUsedFont* font, double size) {
    GraphicState& state = graphicStates_.Current();
    state.currentFont = font;
    state.currentFontSize = size;
}

Status AbstractContentContext::ShowText(const std::string& utf8) {
    IUsedFont* font = graphicStates_.Current().currentFont;
    if (!font) {
        TRACE_LOG(
            "AbstractContentContext::WriteTextCommandWithEncoding, Cannot write text, no current font is "
            "defined");
        return Status::Failure;
    }
    std::vector<IUsedFont::GlyphList> glyphs;
    // An incomplete translation isn't a failure; ShowTranslatedText decides whether the gaps are
    // shown or left out.
    const bool complete = font->TranslateText(utf8, glyphs);
    return ShowTranslatedText(glyphs, complete, utf8);
}

// The glyph ids mean something only in the font that translated them, so that font must still be
// the current one here.
Status AbstractContentContext::ShowTranslatedText(const std::vector<IUsedFont::GlyphList>& glyphs,
                                                  bool complete, const std::string& utf8) {
    if (complete)
        return WriteTextCommandWithDirectGlyphSelection(glyphs, utf8);
    if (!dropMissingGlyphs_) {
        TRACE_LOG("AbstractContextContext::WriteTextCommandWithEncoding, was unable to find glyphs for all "
                  "characters, some will appear as missing");
        return WriteTextCommandWithDirectGlyphSelection(glyphs, utf8);
    }
    return ShowTextWithoutMissingGlyphs(glyphs, utf8);
}

Status AbstractContentContext::ShowTextWithoutMissingGlyphs(const std::vector<IUsedFont::GlyphList>& glyphs,
                                                            const std::string& utf8) {
    const std::vector<char32_t> codePoints = DecodeUtf8(utf8);
    // Dropping relies on one glyph list per code point. If the counts differ, there is no telling
    // which character a list belongs to, so the text goes on unfiltered.
    if (codePoints.size() != glyphs.size())
        return WriteTextCommandWithDirectGlyphSelection(glyphs, utf8);
    std::vector<IUsedFont::GlyphList> kept;
    std::vector<char32_t> keptPoints;
    std::string dropped;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Only a list made of the single glyph 0 counts as missing. For "AxB" with lists {36},
        // {0}, {37}, the lists {36}, {37} and the text "AB" remain, and " U+0078" is logged.
        if (glyphs[i].size() == 1 && glyphs[i][0] == 0) {
            dropped += CodePointName(codePoints[i]);
            continue;
        }
        kept.push_back(glyphs[i]);
        keptPoints.push_back(codePoints[i]);
    }
    LogLeftOut(dropped);
    droppedGlyphs_ = true;
    // The text is rebuilt from the kept code points so that it still matches the glyph lists one
    // to one when both are encoded.
    std::string keptText;
    UnicodeString(std::move(keptPoints)).ToUTF8(keptText);
    return WriteTextCommandWithDirectGlyphSelection(kept, keptText);
}

Status AbstractContentContext::WriteTextCommandWithDirectGlyphSelection(
    const std::vector<std::vector<uint32_t>>& glyphs, const std::string& utf8) {
    GraphicState& state = graphicStates_.Current();
    if (!state.currentFont) {
        TRACE_LOG(
            "AbstractContentContext::WriteTextCommandWithDirectGlyphSelection, Cannot write text, no current "
            "font is defined");
        return Status::Failure;
    }
    IUsedFont::EncodedText encoded;
    if (Failed(state.currentFont->EncodeForShowing(glyphs, utf8, encoded))) {
        TRACE_LOG(
            "AbstractcontextContext::WriteTextCommandWithDirectGlyphSelection, Unexepcted failure, Cannot "
            "encode characters");
        return Status::Failure;
    }
    // Returns before Tf, the procedure sets and NotePaint, so text that encodes to nothing leaves
    // no trace in the stream and doesn't count as untagged content.
    if (encoded.codes.empty() || encoded.fontObject == 0)
        return Status::Success;
    SelectWrittenFont(encoded.fontObject);
    StartOperator(true);
    NotePaint();
    std::string bytes;
    // Two-byte codes go high byte first, so 0x0141 becomes 01 41 and is written in hex. One-byte
    // codes keep just the low byte and go out as a literal string.
    for (uint16_t code : encoded.codes) {
        if (encoded.twoByteCodes)
            bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    }
    if (encoded.twoByteCodes)
        writer_.PutBytesAsHex(bytes);
    else
        writer_.PutLiteralString(bytes);
    writer_.PutKeyword("Tj");
    return Status::Success;
}

// Compares the resource name of the encoded text's font object, not the font pointer, since the
// encoding determines that object. Two texts in a row with the same object at size 12 need one Tf;
// Tf itself updates the written values.
void AbstractContentContext::SelectWrittenFont(ObjectId fontObject) {
    const GraphicState& state = graphicStates_.Current();
    const std::string fontName = Resources().AddMapping(ResourcesDictionary::Kind::Font, fontObject);
    if (fontName != state.writtenFontName || state.writtenFontSize != state.currentFontSize)
        Tf(fontName, state.currentFontSize);
}

// A dropped glyph takes its advance with it, so the glyphs after it close up. One glyph can stand
// for several code points, and each of them is named in the log.
std::vector<PlacedGlyph> AbstractContentContext::ShownGlyphs(const std::vector<PlacedGlyph>& glyphs) {
    if (!dropMissingGlyphs_)
        return glyphs;
    std::vector<PlacedGlyph> shown;
    std::string dropped;
    for (const PlacedGlyph& glyph : glyphs) {
        if (glyph.glyph != 0) {
            shown.push_back(glyph);
            continue;
        }
        for (char32_t codePoint : glyph.codePoints)
            dropped += CodePointName(codePoint);
    }
    if (shown.size() != glyphs.size()) {
        LogLeftOut(dropped);
        droppedGlyphs_ = true;
    }
    return shown;
}

// Writes the glyphs as TJ arrays of two-byte codes and position adjustments, split wherever the
// vertical offset changes. The size comes from SelectFont, which must have been called for this
// font beforehand.
Status AbstractContentContext::ShowGlyphs(PDFUsedFont& font, const std::vector<PlacedGlyph>& placed) {
    const std::vector<PlacedGlyph> glyphs = ShownGlyphs(placed);
    std::vector<GlyphWithCodePoints> text;
    text.reserve(glyphs.size());
    for (const PlacedGlyph& glyph : glyphs)
        text.push_back(GlyphWithCodePoints{glyph.glyph, glyph.codePoints});
    const IUsedFont::EncodedText encoded = font.EncodeGlyphsForShowing(text, true);
    // Codes and glyphs are paired by index below, so their counts must agree. The check comes
    // before anything is written, so a failure leaves the stream as it was.
    if (encoded.codes.size() != glyphs.size() || encoded.fontObject == 0)
        return glyphs.empty() ? Status::Success : Status::Failure;
    SelectWrittenFont(encoded.fontObject);
    StartOperator(true);
    NotePaint();
    // Each glyph is drawn at its pen position plus its offset; the showing operator moves the pen by the
    // width in the font dictionary, so the array's numbers make up the difference to the shaped advance.
    // A vertical offset is a text rise of its own.
    const double size = graphicStates_.Current().currentFontSize;
    double rise = 0;
    double shift = 0; // to the next glyph, in thousandths of the em
    bool open = false;
    std::string codes;
    const auto writeCodes = [&] {
        if (!codes.empty())
            writer_.PutBytesAsHex(codes);
        codes.clear();
    };
    // Pending codes are flushed before the bracket closes. Without an open array it does nothing,
    // so it may be called before the first glyph.
    const auto closeArray = [&] {
        if (!open)
            return;
        writeCodes();
        writer_.CloseArray();
        writer_.PutKeyword("TJ");
        open = false;
    };
    // TJ subtracts its numbers from the pen position, hence the sign: moving 50 to the right is
    // written as -50. Codes gathered so far are written first, as the number must follow the
    // glyphs it comes after.
    const auto moveBy = [&](double thousandths) {
        if (std::fabs(thousandths) < kSmallestAdjustment)
            return;
        if (!open)
            writer_.OpenArray();
        open = true;
        writeCodes();
        writer_.PutReal(-thousandths);
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& glyph = glyphs[i];
        // Ts can't stand inside a TJ array, so the array is closed first. The shift still owed is
        // kept and becomes the first number of the next array. An offset of 200 at size 10 gives a
        // rise of 2.
        if (std::fabs(glyph.yOffset - rise) >= kSmallestAdjustment) {
            closeArray();
            rise = glyph.yOffset;
            Ts(rise * size / 1000);
        }
        moveBy(shift + glyph.xOffset);
        if (!open)
            writer_.OpenArray();
        open = true;
        codes += static_cast<char>(encoded.codes[i] >> 8);
        codes += static_cast<char>(encoded.codes[i] & 0xFF);
        // Takes back the offset and makes up for the font's own width. With advance 520, offset 10
        // and width 500, the pen moves 10 before the glyph, 500 with it and 10 after it, 520 in
        // all.
        shift = glyph.advance - glyph.xOffset - static_cast<double>(font.Face().AdvanceWidth(glyph.glyph));
    }
    // The last adjustment is written too, so that the pen ends where the shaped line ends and not
    // at the font's own width.
    moveBy(shift);
    closeArray();
    // Text rise outlasts the TJ operator, so it is reset or later text would be displaced as well.
    if (rise != 0)
        Ts(0);
    return Status::Success;
}

} // namespace kestrel
