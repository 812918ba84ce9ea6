/*
 * Collects the figures of a PDF font descriptor from a FreeType face. The OS/2, PCLT and post
 * tables are looked up once, and each helper then tries its sources in order of preference, ending
 * in a fallback such as style-name words, a glyph's measurements or a fixed default. Lengths given
 * in font units are converted to thousandths of the em by the face. The table pointers belong to
 * the face and are used only while the values are read.
 */
#include "fonts/FontDescriptorValues.h"

#include "base/TraceLog.h"
#include "fonts/FontFace.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <cmath>
#include <utility>

namespace kestrel {

namespace {

// Style-name words, tested in this order: the first one the name contains decides.
const std::pair<const char*, int> kStretchWords[] = {
    {"Semi Condensed", 4},  {"Ultra Condensed", 1}, {"Extra Compressed", 1}, {"Ultra Compressed", 1},
    {"Extra Condensed", 2}, {"Compressed", 2},      {"Condensed", 3},        {"Semi Expanded", 6},
    {"Extra Expanded", 8},  {"Ultra Expanded", 9},  {"Expanded", 7},
};
// Compound words stand ahead of the shorter words they contain: with "Light" tested first, "Extra
// Light" would give 300 instead of 200.
const std::pair<const char*, int> kWeightWords[] = {
    {"Thin", 100},        {"Black", 900},      {"Heavy", 900},      {"Extra Light", 200},
    {"Ultra Light", 200}, {"Regular", 400},    {"Normal", 400},     {"Demi Light", 400},
    {"Semi Light", 400},  {"Light", 300},      {"Medium", 500},     {"Semi Bold", 600},
    {"Demi Bold", 600},   {"Extra Bold", 800}, {"Ultra Bold", 800}, {"Bold", 700},
};

template <size_t N>
int FromStyleName(const std::string& style, const std::pair<const char*, int> (&words)[N], int fallback) {
    for (const auto& [word, value] : words)
        if (style.find(word) != std::string::npos)
            return value;
    return fallback;
}

// Maps the signed PCLT stroke weight to the 100 to 900 scale. Strokes 0, -1 and -2 reach the
// default branch and give 400; values of 5 and up, or -5 and down, are held at 900 and 100.
int WeightOfPcltStroke(int stroke) {
    if (stroke >= 5)
        return 900;
    switch (stroke) {
    case 1:
    case 2:
        return 600;
    case 3:
        return 700;
    case 4:
        return 800;
    case -4:
        return 200;
    case -3:
        return 300;
    default:
        return stroke <= -5 ? 100 : 400;
    }
}

// A null pointer means the face has no such table; the helpers choose their source by these null
// checks.
struct FaceTables {
    const TT_OS2* os2 = nullptr;
    const TT_PCLT* pclt = nullptr;
    const TT_Postscript* post = nullptr;
};

FaceTables TablesOf(const FontFace& face) {
    FaceTables tables;
    tables.os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Handle(), FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with this version number. Turning it into null here
    // spares the helpers a second test.
    if (tables.os2 && tables.os2->version == 0xFFFF)
        tables.os2 = nullptr;
    tables.pclt = static_cast<const TT_PCLT*>(FT_Get_Sfnt_Table(face.Handle(), FT_SFNT_PCLT));
    tables.post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face.Handle(), FT_SFNT_POST));
    return tables;
}

int StretchOf(const FaceTables& tables, const std::string& style) {
    if (tables.os2)
        return tables.os2->usWidthClass;
    if (tables.pclt) {
        const int widthType = static_cast<signed char>(tables.pclt->WidthType);
        // Width type 0 becomes class 5, -2 becomes 3 and 2 becomes 7. Adding 5 to the extremes
        // would give 10 and 0, outside 1 to 9, so they are set to 9 and 1.
        return widthType == 5 ? 9 : widthType == -5 ? 1 : widthType + 5;
    }
    return FromStyleName(style, kStretchWords, 5);
}

int WeightOf(const FaceTables& tables, const std::string& style) {
    int weight = 0;
    if (tables.os2)
        weight = tables.os2->usWeightClass;
    else if (tables.pclt)
        weight = WeightOfPcltStroke(static_cast<signed char>(tables.pclt->StrokeWeight));
    // 0 covers both a missing table and an unset field. It and 1000 are treated as no answer, so
    // the style name decides, with 400 when no word matches.
    if (weight == 0 || weight == 1000)
        weight = FromStyleName(style, kWeightWords, 400);
    return weight;
}

double ItalicAngleOf(const FontFace& face, const FaceTables& tables) {
    // The post table holds a 16.16 fixed-point angle: -786432 / 65536 gives -12 degrees.
    if (tables.post)
        return tables.post->italicAngle / 65536.0;
    // Without a post table the PostScript font information is asked; a face with neither is
    // reported as upright.
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face.Handle(), &info) == 0)
        return static_cast<double>(info.italic_angle);
    return 0;
}

// Heights from OS/2 (version 2 and later carry them) or PCLT, else from the top of a glyph.
std::optional<long> HeightOf(const FontFace& face, const FaceTables& tables, bool capital) {
    if (tables.os2 && tables.os2->version >= 2) {
        const long value = capital ? tables.os2->sCapHeight : tables.os2->sxHeight;
        // A stored height of 0 counts as unset and falls through to the glyph measurement.
        if (value != 0)
            return face.ToThousandths(value);
    }
    // PCLT is used only when OS/2 is absent; an OS/2 table older than version 2 leads straight to
    // the glyph.
    if (!tables.os2 && tables.pclt)
        return face.ToThousandths(capital ? tables.pclt->CapHeight : tables.pclt->xHeight);
    return face.GlyphTop(capital ? U'H' : U'x');
}

long StemVOf(const FontFace& face, const FaceTables& tables) {
    // The advance width of lower-case l serves as the stem estimate, provided the glyph exists and
    // its box can be read.
    const uint32_t glyph = face.GlyphForCodePoint(U'l');
    if (glyph != 0 && face.ControlBox(glyph))
        return face.AdvanceWidth(glyph);
    TRACE_LOG("FreeTypeOpenTypeWrapper::StemVFromLowerLWidth, unable to load glyph for lower l");
    double weight = 500;
    if (tables.os2)
        weight = tables.os2->usWeightClass;
    else if (tables.pclt) {
        const int stroke = static_cast<signed char>(tables.pclt->StrokeWeight);
        // Stroke -6 still gives 20, but -7 would give -60, whose square below would raise the
        // result again, so lower strokes count as 0.
        weight = stroke < -6 ? 0 : 500 + 80 * stroke;
    }
    // A weight of 500 gives 50 + (500 / 65)^2, about 109.2, cut to 109.
    return static_cast<long>(50 + std::pow(weight / 65, 2));
}

} // namespace

FontDescriptorValues ReadFontDescriptorValues(const FontFace& face) {
    const FaceTables tables = TablesOf(face);
    const FT_Face handle = face.Handle();
    const std::string style = face.StyleName();
    FontDescriptorValues values;
    values.familyName = face.FamilyName();
    values.stretchClass = StretchOf(tables, style);
    values.weight = WeightOf(tables, style);
    // The order left, bottom, right, top is the one WriteFontDescriptor passes on as a rectangle.
    values.bbox[0] = face.ToThousandths(handle->bbox.xMin);
    values.bbox[1] = face.ToThousandths(handle->bbox.yMin);
    values.bbox[2] = face.ToThousandths(handle->bbox.xMax);
    values.bbox[3] = face.ToThousandths(handle->bbox.yMax);
    values.italicAngle = ItalicAngleOf(face, tables);
    values.ascent = face.ToThousandths(handle->ascender);
    values.descent = face.ToThousandths(handle->descender);
    values.capHeight = HeightOf(face, tables, true);
    values.xHeight = HeightOf(face, tables, false);
    values.stemV = StemVOf(face, tables);
    values.fixedPitch = FT_IS_FIXED_WIDTH(handle);
    values.serif = !(!tables.os2 && tables.pclt && tables.pclt->SerifStyle >= 64);
    return values;
}

const char* StretchName(int stretchClass) {
    static const char* const kNames[] = {"UltraCondensed", "ExtraCondensed", "Condensed",
                                         "SemiCondensed",  "Normal",         "SemiExpanded",
                                         "Expanded",       "ExtraExpanded",  "UltraExpanded"};
    // The class may come unchecked from the OS/2 table, so the range test guards the array index:
    // 1 reads element 0, 9 reads element 8, and 0 or 10 gives "Normal". The names are static, so
    // the pointer stays valid.
    return stretchClass >= 1 && stretchClass <= 9 ? kNames[stretchClass - 1] : "Normal";
}

} // namespace kestrel
