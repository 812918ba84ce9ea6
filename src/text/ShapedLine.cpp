#include "text/ShapedLine.h"

#include "fonts/PDFUsedFont.h"
#include "text/CharacterKinds.h"
#include "text/VisualRuns.h"

#include <algorithm>

namespace kestrel {

namespace {

constexpr uint32_t kHighestGlyph = 0xFFFF; // CIDs are 16 bits

// The font of every character.
std::vector<PDFUsedFont*> FontsOf(const std::vector<char32_t>& text, PDFUsedFont& font,
                                  const FallbackFinder& fallback) {
    std::vector<PDFUsedFont*> fonts(text.size(), &font);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        PDFUsedFont* previous = i > 0 ? fonts[i - 1] : &font;
        if (IsDefaultIgnorable(c) || (IsCombiningMark(c) && previous->Covers(c))) {
            fonts[i] = previous;
            continue;
        }
        if (font.Covers(c))
            continue;
        if (PDFUsedFont* found = fallback ? fallback(c) : nullptr)
            fonts[i] = found;
        else if (IsCombiningMark(c))
            fonts[i] = previous;
    }
    // Spaces between words of one fallback face are drawn in it too, so that the words and spaces are one
    // piece, shaped together and read as one run of text (pdf.js orders right-to-left text within a run).
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && IsSpaceSeparator(text[end]) && fonts[end] == &font)
            ++end;
        if (end > i && i > 0 && end < text.size() && fonts[i - 1] != &font && fonts[i - 1] == fonts[end] &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i),
                        text.begin() + static_cast<std::ptrdiff_t>(end),
                        [&](char32_t space) { return fonts[end]->Covers(space); }))
            std::fill(fonts.begin() + static_cast<std::ptrdiff_t>(i),
                      fonts.begin() + static_cast<std::ptrdiff_t>(end), fonts[end]);
        i = end > i ? end : i + 1;
    }
    return fonts;
}

// One glyph per character in the font's character map, for faces the shaper cannot read.
std::vector<ShapedGlyph> NominalGlyphs(const std::vector<char32_t>& text, size_t start, size_t length,
                                       bool rightToLeft, PDFUsedFont& font) {
    std::vector<ShapedGlyph> glyphs;
    for (size_t i = start; i < start + length; ++i) {
        const uint32_t glyph = font.Face().GlyphForCodePoint(text[i]);
        glyphs.push_back(ShapedGlyph{glyph, static_cast<uint32_t>(i),
                                     static_cast<double>(font.Face().AdvanceWidth(glyph)), 0, 0});
    }
    if (rightToLeft)
        std::reverse(glyphs.begin(), glyphs.end());
    return glyphs;
}

// Gives the characters of one cluster (text[first, stop)) to its glyphs group[0..count): a glyph that
// is the font's own glyph for one of them stands for that one, the rest go to the first glyph left
// without (else to the cluster's first glyph). Extractors read right-to-left glyphs from the right: a
// glyph of such a run lists its characters backwards. Whether the cluster maps one to one.
bool GiveCharacters(const std::vector<char32_t>& text, size_t first, size_t stop, PlacedGlyph* group,
                    size_t count, bool rightToLeft, const FontFace& face) {
    std::vector<std::vector<size_t>> given(count);
    std::vector<size_t> rest;
    for (size_t c = first; c < stop; ++c) {
        const uint32_t nominal = face.GlyphForCodePoint(text[c]);
        size_t g = 0;
        while (g < count && (group[g].glyph != nominal || nominal == 0 || !given[g].empty()))
            ++g;
        if (g < count)
            given[g].push_back(c);
        else
            rest.push_back(c);
    }
    if (!rest.empty()) {
        // The cluster's first glyph in reading order is the last one drawn in a right-to-left run.
        size_t lead = rightToLeft ? count - 1 : 0;
        for (size_t k = 0; k < count; ++k) {
            const size_t g = rightToLeft ? count - 1 - k : k;
            if (given[g].empty()) {
                lead = g;
                break;
            }
        }
        given[lead].insert(given[lead].end(), rest.begin(), rest.end());
        std::sort(given[lead].begin(), given[lead].end());
    }
    for (size_t g = 0; g < count; ++g) {
        if (rightToLeft)
            std::reverse(given[g].begin(), given[g].end());
        for (size_t c : given[g])
            group[g].codePoints.push_back(text[c]);
    }
    return count == 1 && stop == first + 1;
}

// Places the shaped glyphs of text[start, end), cluster by cluster, with the spacing after each
// cluster's last glyph. Whether every cluster maps one to one.
bool PlaceGlyphs(const std::vector<char32_t>& text, size_t end, const std::vector<ShapedGlyph>& shaped,
                 bool rightToLeft, const LineSpacing& spacing, GlyphRun& run) {
    std::vector<uint32_t> clusters;
    for (const ShapedGlyph& glyph : shaped)
        clusters.push_back(glyph.cluster);
    std::sort(clusters.begin(), clusters.end());
    clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
    run.glyphs.reserve(shaped.size());
    for (const ShapedGlyph& glyph : shaped)
        run.glyphs.push_back(PlacedGlyph{glyph.glyph <= kHighestGlyph ? glyph.glyph : 0,
                                         {},
                                         glyph.xAdvance,
                                         glyph.xOffset,
                                         glyph.yOffset});
    bool oneToOne = true;
    for (size_t i = 0; i < shaped.size();) {
        const uint32_t cluster = shaped[i].cluster;
        size_t next = i + 1;
        while (next < shaped.size() && shaped[next].cluster == cluster)
            ++next;
        const auto following = std::upper_bound(clusters.begin(), clusters.end(), cluster);
        const size_t stop = std::min<size_t>(following == clusters.end() ? end : *following, text.size());
        if (!GiveCharacters(text, std::min<size_t>(cluster, stop), stop, &run.glyphs[i], next - i,
                            rightToLeft, run.font->Face()))
            oneToOne = false;
        run.glyphs[next - 1].advance += spacing.character;
        if (stop == cluster + 1u && text[cluster] == U' ')
            run.glyphs[next - 1].advance += spacing.word;
        i = next;
    }
    return oneToOne;
}

} // namespace

ShapedLine ShapeLine(const std::vector<char32_t>& text, PDFUsedFont& font, const FallbackFinder& fallback,
                     const LineSpacing& spacing) {
    ShapedLine line;
    const std::vector<PDFUsedFont*> fonts = FontsOf(text, font, fallback);
    for (const TextRun& run : VisualRuns(text)) {
        // The stretches of one font, in the order they are drawn.
        std::vector<std::pair<size_t, size_t>> pieces;
        for (size_t i = run.start; i < run.start + run.length; ++i)
            if (pieces.empty() || fonts[i] != fonts[pieces.back().first])
                pieces.emplace_back(i, i + 1);
            else
                pieces.back().second = i + 1;
        if (run.rightToLeft)
            std::reverse(pieces.begin(), pieces.end());
        for (const auto& [start, end] : pieces) {
            GlyphRun glyphs{fonts[start], {}, {}};
            const ShapingFace& shaping = glyphs.font->Shaping();
            const std::vector<ShapedGlyph> shaped =
                shaping.CanShape() ? shaping.Shape(text, start, end - start, run.rightToLeft, run.script)
                                   : NominalGlyphs(text, start, end - start, run.rightToLeft, *glyphs.font);
            // Extractors put right-to-left glyphs back in reading order themselves.
            if (!PlaceGlyphs(text, end, shaped, run.rightToLeft, spacing, glyphs) && !run.rightToLeft)
                glyphs.actualText.assign(text.begin() + static_cast<std::ptrdiff_t>(start),
                                         text.begin() + static_cast<std::ptrdiff_t>(end));
            line.runs.push_back(std::move(glyphs));
        }
    }
    return line;
}

} // namespace kestrel
