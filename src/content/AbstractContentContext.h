#pragma once

#include "content/GraphicStateStack.h"
#include "engine/PrimitiveWriter.h"
#include "engine/ResourcesDictionary.h"
#include "engine/Status.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class DocumentContext;
class IUsedFont;
class PDFUsedFont;
struct PlacedGlyph;

// Writes the operators of a content stream; the derived contexts bind it to a page or a form.
class AbstractContentContext {
public:
    virtual ~AbstractContentContext() = default;

    // Graphics state
    void q();
    Status Q();
    void cm(double a, double b, double c, double d, double e, double f);
    void w(double width);
    void J(int lineCap);
    void j(int lineJoin);
    void M(double miterLimit);
    void d(const std::vector<double>& dashArray, double phase);
    void gs(const std::string& resourceName);
    // Colour
    void RG(double r, double g, double b);
    void rg(double r, double g, double b);
    void k(double c, double m, double y, double black);
    // Paths
    void m(double x, double y);
    void l(double x, double y);
    void c(double x1, double y1, double x2, double y2, double x3, double y3);
    void h();
    void S();
    void f();
    void fStar();
    void B();
    void BStar();
    void n();
    // XObjects
    void Do(const std::string& resourceName);
    // Text
    void BT();
    void ET();
    void Tc(double spacing);
    void Tw(double spacing);
    void Tr(int mode);
    void Tz(double scale);
    void Td(double x, double y);
    void Tm(double a, double b, double c, double d, double e, double f);
    void Tf(const std::string& fontResourceName, double size);
    void Ts(double rise);
    // Marked content: the tag and properties go first through WriteRaw.
    void BDC();
    void BMC();
    void EMC();
    // Opens a span whose text extractors read as `utf8` in place of what its glyphs map to; EMC ends it.
    void BeginActualText(const std::string& utf8);
    // Called once when something is painted outside every marked-content sequence (a tagged document
    // cannot have that).
    void SetUntaggedPaintReport(std::function<void()> report) { untaggedPaint_ = std::move(report); }

    void SelectFont(IUsedFont* font, double size);
    Status ShowText(const std::string& utf8);
    // ShowText for text the current font has already translated (complete: no character lacks a glyph).
    Status ShowTranslatedText(const std::vector<std::vector<uint32_t>>& glyphs, bool complete,
                              const std::string& utf8);
    // Shows shaped glyphs of the font (the current size is the selected font's) with their advances and
    // offsets, through its composite font; glyph 0 follows the rule for missing glyphs.
    Status ShowGlyphs(PDFUsedFont& font, const std::vector<PlacedGlyph>& glyphs);
    // Archival output may not show .notdef: characters the font has no glyph for are then left out of
    // the text (and named in the host's log) instead of being shown as glyph 0.
    void SetDropMissingGlyphs(bool drop) { dropMissingGlyphs_ = drop; }
    // Some text shown through this context had characters left out.
    bool DroppedGlyphs() const { return droppedGlyphs_; }
    void WriteRaw(const std::string& bytes);

    GraphicStateStack& GraphicStates() { return graphicStates_; }
    virtual ResourcesDictionary& Resources() = 0;

protected:
    // Makes sure a stream is open and the primitive writer is bound to it.
    virtual void EnsureStream() = 0;
    PrimitiveWriter writer_;

private:
    void StartOperator(bool text = false);
    Status WriteTextCommandWithDirectGlyphSelection(const std::vector<std::vector<uint32_t>>& glyphs,
                                                    const std::string& utf8);
    Status ShowTextWithoutMissingGlyphs(const std::vector<std::vector<uint32_t>>& glyphs,
                                        const std::string& utf8);

    void NotePaint();
    // The font resource of the current font for the text's font object, selected at the current size.
    void SelectWrittenFont(ObjectId fontObject);
    // The glyphs that may be shown: without glyph 0 when missing glyphs are left out (named in the log).
    std::vector<PlacedGlyph> ShownGlyphs(const std::vector<PlacedGlyph>& glyphs);

    GraphicStateStack graphicStates_;
    bool dropMissingGlyphs_ = false;
    bool droppedGlyphs_ = false;
    int markedDepth_ = 0;
    std::function<void()> untaggedPaint_;
};

// Archival output (the document's output type 1 to 4) leaves out characters without glyphs, and a tagged
// document learns when content is painted untagged, so that it claims no more than it meets.
void FollowArchivalRules(DocumentContext& document, AbstractContentContext& content);

} // namespace kestrel
