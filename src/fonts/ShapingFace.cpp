/*
 * Shapes runs of text with HarfBuzz. The constructor builds a font over the face's own bytes,
 * which are not copied and must outlive this object. When the program is not sfnt or cannot be
 * used, font_ stays null and Shape returns an empty list. Shape uses a fresh buffer for each call,
 * so no run affects the next.
 */
#include "fonts/ShapingFace.h"

#include "fonts/FontFace.h"

#include <hb-ot.h>
#include <hb.h>

namespace kestrel {

ShapingFace::ShapingFace(const FontFace& face) {
    if (!FT_IS_SFNT(face.Handle()) || face.Length() == 0 || face.Length() > 0x7FFFFFFF)
        return;
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(face.Bytes()), static_cast<unsigned>(face.Length()),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* shapingFace = hb_face_create(blob, face.FaceIndex());
    // HarfBuzz objects are reference counted: the face holds the blob and the font holds the face,
    // so each local reference can be dropped once the next object exists.
    hb_blob_destroy(blob);
    const unsigned unitsPerEm = hb_face_get_upem(shapingFace);
    // HarfBuzz hands back an empty face rather than null for bytes it cannot read, so the glyph
    // count reveals the failure.
    if (hb_face_get_glyph_count(shapingFace) == 0 || unitsPerEm == 0) {
        hb_face_destroy(shapingFace);
        return;
    }
    font_ = hb_font_create(shapingFace);
    hb_face_destroy(shapingFace);
    // Positions in font units, turned into thousandths of the em as the font dictionaries use.
    hb_font_set_scale(font_, static_cast<int>(unitsPerEm), static_cast<int>(unitsPerEm));
    // At 2048 units per em, an advance of 1024 comes out as 500.
    toThousandths_ = 1000.0 / unitsPerEm;
}

ShapingFace::~ShapingFace() {
    if (font_)
        hb_font_destroy(font_);
}

std::vector<ShapedGlyph> ShapingFace::Shape(const std::vector<char32_t>& text, size_t start, size_t length,
                                            bool rightToLeft, uint32_t script) const {
    std::vector<ShapedGlyph> shaped;
    if (!font_ || length == 0 || start + length > text.size() || text.size() > 0x7FFFFFFF)
        return shaped;
    hb_buffer_t* buffer = hb_buffer_create();
    static_assert(sizeof(char32_t) == sizeof(uint32_t), "code points are 32-bit");
    // The whole text goes in with the run marked by start and length, so neighbouring characters
    // can still influence joining, and clusters count from the start of the text, not of the run.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(start), static_cast<int>(length));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // No language: the locale of the process must not change the glyphs.
    hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
    hb_shape(font_, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    shaped.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        shaped.push_back(
            ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance * toThousandths_,
                        positions[i].x_offset * toThousandths_, positions[i].y_offset * toThousandths_});
    hb_buffer_destroy(buffer);
    return shaped;
}

} // namespace kestrel
