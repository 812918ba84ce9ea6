/*
 * Turns a JSON array into the drawing items of an annotation's appearance. Each object element
 * passes through one reader, which fills a drawing style key by key and then adds the font and the
 * path segments. Reading is lenient: a missing or unusable value leaves the style's default in
 * place, and only a value that is not an array fails the call. Real numbers go through the
 * caller's reader, which carries any refusal back to the caller.
 */
#include "annotations/AppearanceItem.h"

#include "base/JsonText.h"
#include "base/RealReader.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

using json::Member;
using json::RealReader;

// Colours of appearance items have no range check: each value is kept as a byte.
void ReadItemColour(const Json::Value& value, DrawingStyle::Colour& colour) {
    // Fewer than three components leave the whole colour as it was. Elements after the third are
    // ignored, so the fourth byte, the opacity, keeps its default.
    if (!value.isArray() || value.size() < 3)
        return;
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        if (const auto component = json::Number(value[i]))
            colour[i] = static_cast<uint8_t>(*component);
}

// The target changes only when a number was read, so callers can pass a field that already holds
// its default.
void ReadNumber(RealReader& reals, const Json::Value& value, double& target) {
    if (const auto number = reals.Read(value))
        target = *number;
}

void ReadInteger(const Json::Value& item, const char* key, int& target) {
    if (const auto value = json::Integer(Member(item, key)))
        target = *value;
}

void ReadSegments(RealReader& reals, const Json::Value& segments, std::vector<PathSegment>& target) {
    if (!segments.isArray())
        return;
    for (const Json::Value& element : segments) {
        PathSegment segment;
        // Only an element of exactly four values, x, y, kind and close, is read. Each of the four
        // is checked by itself, so one bad value does not discard the others.
        if (element.isArray() && element.size() == 4) {
            ReadNumber(reals, element[0], segment.x);
            ReadNumber(reals, element[1], segment.y);
            if (const auto kind = json::Integer(element[2]))
                segment.kind = *kind;
            if (element[3].isBool())
                segment.close = element[3].asBool();
        }
        // A malformed element is still appended, as a default segment, so the result has as many
        // segments as the array has elements.
        target.push_back(segment);
    }
}

// The font is looked up only when the item names one. Without "fontName" the other font keys are
// ignored and the finder is not called.
void ReadFont(const Json::Value& item, const AppearanceFontFinder& findFont, AppearanceItem& target) {
    const auto name = json::String(Member(item, "fontName"));
    if (!name)
        return;
    SystemFontRequest request;
    request.faceName = *name;
    if (const auto bold = json::Boolean(Member(item, "fontIsBold")))
        request.bold = *bold;
    if (const auto italic = json::Boolean(Member(item, "fontIsItalic")))
        request.italic = *italic;
    ReadInteger(item, "fontCharSet", request.charSet);
    ReadInteger(item, "fontPitchFamily", request.pitchAndFamily);
    // The requested name is kept on the item whether or not the finder supplies a font for it.
    target.fontName = *name;
    if (findFont)
        findFont(request, target.style);
}

AppearanceItem ReadItem(RealReader& reals, const Json::Value& item, const AppearanceFontFinder& findFont) {
    AppearanceItem target;
    if (const auto type = json::String(Member(item, "type"))) {
        if (*type == "path")
            target.kind = AppearanceItem::Kind::Path;
        else if (*type == "text")
            target.kind = AppearanceItem::Kind::Text;
        else
            return target;
    }
    DrawingStyle& style = target.style;
    ReadItemColour(Member(item, "strokeColor"), style.strokeColour);
    ReadItemColour(Member(item, "fillColor"), style.fillColour);
    ReadNumber(reals, Member(item, "charSpace"), style.charSpace);
    ReadNumber(reals, Member(item, "wordSpace"), style.wordSpace);
    ReadNumber(reals, Member(item, "fontSize"), style.fontSize);
    ReadNumber(reals, Member(item, "lineWidth"), style.lineWidth);
    ReadNumber(reals, Member(item, "miterLimit"), style.miterLimit);
    ReadInteger(item, "renderMode", style.renderMode);
    ReadInteger(item, "lineCap", style.lineCap);
    ReadInteger(item, "lineJoin", style.lineJoin);
    // Read through a local integer because ReadInteger fills an int; without the key the phase is
    // 0.
    int dashPhase = 0;
    ReadInteger(item, "dashPhase", dashPhase);
    style.dashPhase = dashPhase;
    ReadInteger(item, "fillType", style.fillType);
    if (const auto stroke = json::Boolean(Member(item, "isStroke")))
        style.isStroke = *stroke;
    if (const auto text = json::String(Member(item, "text")))
        style.text = *text;
    const Json::Value& dash = Member(item, "dashArray");
    if (dash.isArray())
        for (const Json::Value& value : dash)
            if (const auto length = reals.Read(value))
                style.dashArray.push_back(*length);
    const Json::Value& position = Member(item, "position");
    // A position needs exactly two entries; with any other count both default coordinates remain.
    if (position.isArray() && position.size() == 2) {
        ReadNumber(reals, position[0], style.x);
        ReadNumber(reals, position[1], style.y);
    }
    ReadFont(item, findFont, target);
    ReadSegments(reals, Member(item, "segments"), style.segments);
    return target;
}

} // namespace

int ReadAppearanceItems(RealReader& reals, const Json::Value& array, const AppearanceFontFinder& findFont,
                        AppearanceItems& items) {
    if (!array.isArray())
        return PDF_ERR_INVALID_ARGUMENT;
    for (const Json::Value& element : array)
        if (element.isObject())
            items.push_back(ReadItem(reals, element, findFont));
    return PDF_OK;
}

} // namespace kestrel
