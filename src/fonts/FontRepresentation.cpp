/*
 * Keeps the glyphs shown through one font object, each with its code and characters. Add fills the
 * map, CodesOf translates a text through it, and the remaining queries hand out its contents in
 * ascending glyph or code order.
 */
#include "fonts/FontRepresentation.h"

#include <algorithm>

namespace kestrel {

bool FontRepresentation::HoldsAll(const std::vector<GlyphWithCodePoints>& text) const {
    return std::all_of(text.begin(), text.end(),
                       [this](const GlyphWithCodePoints& g) { return Holds(g.glyph); });
}

void FontRepresentation::Add(uint32_t glyph, uint16_t code, const std::vector<char32_t>& codePoints) {
    // emplace leaves an existing entry alone, so adding a glyph again with another code keeps the
    // first code, which earlier text may already use.
    const auto [entry, added] = glyphs_.emplace(glyph, RepresentedGlyph{code, codePoints});
    // A glyph first shown as part of a cluster it does not begin may later be shown for characters.
    if (!added && entry->second.codePoints.empty())
        entry->second.codePoints = codePoints;
}

std::vector<uint16_t> FontRepresentation::CodesOf(const std::vector<GlyphWithCodePoints>& text) const {
    std::vector<uint16_t> codes;
    codes.reserve(text.size());
    for (const GlyphWithCodePoints& glyph : text) {
        const auto found = glyphs_.find(glyph.glyph);
        // A glyph not held gets code 0, which keeps one code per glyph of the text.
        codes.push_back(found == glyphs_.end() ? 0 : found->second.code);
    }
    return codes;
}

std::vector<uint16_t> FontRepresentation::GlyphIds() const {
    std::vector<uint16_t> ids;
    ids.reserve(glyphs_.size());
    for (const auto& entry : glyphs_)
        ids.push_back(static_cast<uint16_t>(entry.first));
    return ids;
}

std::map<uint16_t, uint32_t> FontRepresentation::TextGlyphsByCode() const {
    std::map<uint16_t, uint32_t> byCode;
    // Should two glyphs share a code, the lower glyph stays, since the map is walked upward and
    // emplace keeps the first.
    for (const auto& [glyph, entry] : glyphs_)
        if (glyph != 0)
            byCode.emplace(entry.code, glyph);
    return byCode;
}

} // namespace kestrel
