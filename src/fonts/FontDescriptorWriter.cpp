/*
 * Writes a font descriptor as one indirect dictionary object. The measurements come from
 * ReadFontDescriptorValues, the symbolic flag from the characters the representation uses, and the
 * name and references from the request. Heights that could not be found, references of 0 and an
 * empty CharSet are left out rather than written as blanks.
 */
#include "fonts/FontDescriptorWriter.h"

#include "engine/ObjectsContext.h"
#include "fonts/FontDescriptorValues.h"
#include "fonts/FontFace.h"
#include "fonts/WinAnsiEncoding.h"

#include <algorithm>

namespace kestrel {

namespace {

// Each value is one bit of the Flags integer, so they combine by OR: a fixed-pitch, serif,
// nonsymbolic font gives 1 + 2 + 32 = 35.
enum DescriptorFlag { FixedPitch = 1, Serif = 2, Symbolic = 4, NonSymbolic = 32, Italic = 64 };

int FlagsOf(const FontDescriptorValues& values, const FontRepresentation& representation) {
    int flags = 0;
    if (values.fixedPitch)
        flags |= FixedPitch;
    if (values.serif)
        flags |= Serif;
    // Exactly one of the two bits is set, as PDF requires.
    flags |= IsNonSymbolic(representation) ? NonSymbolic : Symbolic;
    if (values.italicAngle != 0)
        flags |= Italic;
    return flags;
}

} // namespace

// One character outside the standard Latin set makes the whole font symbolic. Glyph 0 is skipped,
// and a glyph without code points does not count against the font, because all_of is true for an
// empty range.
bool IsNonSymbolic(const FontRepresentation& representation) {
    for (const auto& [glyph, entry] : representation.Glyphs())
        if (glyph != 0 &&
            !std::all_of(entry.codePoints.begin(), entry.codePoints.end(), winansi::InStandardLatinSet))
            return false;
    return true;
}

Status WriteFontDescriptor(ObjectsContext& objects, ObjectId id, const FontFace& face,
                           const FontRepresentation& representation, const FontDescriptorRequest& request) {
    const FontDescriptorValues values = ReadFontDescriptorValues(face);
    if (Failed(objects.OpenIndirectObject(id)))
        return Status::Failure;
    DictionaryContext* descriptor = objects.OpenDictionary();
    descriptor->WriteKey("Type");
    descriptor->PutNameValue("FontDescriptor");
    descriptor->WriteKey("FontName");
    descriptor->PutNameValue(request.fontName);
    descriptor->WriteKey("FontFamily");
    descriptor->PutLiteralStringValue(values.familyName);
    descriptor->WriteKey("FontStretch");
    descriptor->PutNameValue(StretchName(values.stretchClass));
    descriptor->WriteKey("FontWeight");
    descriptor->PutIntegerValue(values.weight);
    descriptor->WriteKey("FontBBox");
    descriptor->PutRectangleValue(values.bbox[0], values.bbox[1], values.bbox[2], values.bbox[3]);
    descriptor->WriteKey("ItalicAngle");
    descriptor->PutRealValue(values.italicAngle);
    descriptor->WriteKey("Ascent");
    descriptor->PutIntegerValue(values.ascent);
    descriptor->WriteKey("Descent");
    descriptor->PutIntegerValue(values.descent);
    // An empty optional means no height was found; leaving the key out avoids stating a false 0.
    if (values.capHeight) {
        descriptor->WriteKey("CapHeight");
        descriptor->PutIntegerValue(*values.capHeight);
    }
    if (values.xHeight) {
        descriptor->WriteKey("XHeight");
        descriptor->PutIntegerValue(*values.xHeight);
    }
    descriptor->WriteKey("StemV");
    descriptor->PutIntegerValue(values.stemV);
    // 0 stands for no object. WriteCompositeFont fills this number in before calling.
    if (request.cidSet != 0) {
        descriptor->WriteKey("CIDSet");
        descriptor->PutReferenceValue(request.cidSet);
    }
    descriptor->WriteKey("Flags");
    descriptor->PutIntegerValue(FlagsOf(values, representation));
    if (!request.charSet.empty()) {
        descriptor->WriteKey("CharSet");
        descriptor->PutLiteralStringValue(request.charSet);
    }
    // The request also names the key, since PDF uses a different one for each kind of font
    // program.
    if (request.fontFile != 0) {
        descriptor->WriteKey(request.fontFileKey);
        descriptor->PutReferenceValue(request.fontFile);
    }
    // The object is closed before the status is returned, so a failed dictionary does not leave it
    // open.
    const Status ended = objects.EndDictionary(descriptor);
    objects.CloseIndirectObject();
    return ended;
}

} // namespace kestrel
