/*
 * Turns one drawing item of the host's JSON into a DrawingStyle. ReadDrawingStyle starts from the
 * defaults and reads the keys common to all items, then those of the given kind, then colours and
 * line settings. The helpers pass over unusable values instead of failing, so a default stays in
 * place. They share one RealReader, which remembers whether it refused a number, and that alone
 * rejects the whole item. The font and the fallback fonts are not set here.
 */
#include "content/DrawingStyle.h"

#include "base/JsonText.h"
#include "base/RealReader.h"

#include <cmath>

namespace kestrel {

namespace {

using json::Member;
using json::RealReader;

void ReadDouble(RealReader& reals, const Json::Value& item, const char* key, double& target) {
    if (auto number = reals.Read(Member(item, key)))
        target = *number;
}

// Needs at least three entries; one that isn't a number leaves its component as it was. Colour
// components keep their low eight bits, so 300 becomes 44, while an alpha outside 0 to 255 is
// ignored. Alpha is read only from an array of exactly four.
void ReadColour(const Json::Value& value, DrawingStyle::Colour& colour, int pdfOutputType) {
    if (!value.isArray() || value.size() < 3)
        return;
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        if (auto component = json::Number(value[i]))
            colour[i] = static_cast<uint8_t>(*component & 0xFF);
    if (value.size() == 4 && pdfOutputType != 1 && pdfOutputType != 2)
        if (auto alpha = json::Number(value[3]); alpha && *alpha >= 0 && *alpha <= 255)
            colour[3] = static_cast<uint8_t>(*alpha);
}

// The comparison is exact, including case: "multiply" is not accepted.
bool IsKnownBlendMode(const std::string& mode) {
    static const char* const kModes[] = {"Normal",    "Multiply",  "Screen",     "Overlay",
                                         "Darken",    "Lighten",   "ColorDodge", "ColorBurn",
                                         "HardLight", "SoftLight", "Difference", "Exclusion"};
    for (const char* known : kModes)
        if (mode == known)
            return true;
    return false;
}

void ReadCommonKeys(RealReader& reals, const Json::Value& item, DrawingStyle& style) {
    // Only angles above 360 are reduced: 450 becomes 90, while 360 and negative angles stay as
    // they are.
    if (auto rotate = reals.Read(Member(item, "rotate")))
        style.rotate = *rotate > 360 ? std::fmod(*rotate, 360.0) : *rotate;
    const Json::Value& position = Member(item, "position");
    if (position.isArray() && position.size() == 2)
        if (const auto xy = reals.ReadArray(position)) {
            style.x = (*xy)[0];
            style.y = (*xy)[1];
        }
    if (auto mode = json::String(Member(item, "blendMode"))) {
        // "Compatible" is treated as another name for Normal. An unknown mode changes nothing,
        // which also leaves Normal.
        if (*mode == "Compatible" || mode->empty())
            style.blendMode = "Normal";
        else if (IsKnownBlendMode(*mode))
            style.blendMode = *mode;
    }
}

// Each segment is an array of x, y, kind and close flag: [10, 20, 2, false] starts a subpath at
// 10, 20. A malformed element is skipped on its own and the ones after it are still read.
void ReadSegments(RealReader& reals, const Json::Value& segments, DrawingStyle& style) {
    if (!segments.isArray())
        return;
    for (const Json::Value& element : segments) {
        if (!element.isArray() || element.size() != 4)
            continue;
        const auto x = reals.Read(element[0]);
        const auto y = reals.Read(element[1]);
        const auto kind = json::Integer(element[2]);
        if (!x || !y || !kind || !element[3].isBool())
            continue;
        style.segments.push_back(PathSegment{*x, *y, *kind, element[3].asBool()});
    }
}

// A word needs a text and a position of two numbers, otherwise it is left out. A missing, zero or
// negative width stays 0, which means the word's own width.
void ReadWords(RealReader& reals, const Json::Value& words, DrawingStyle& style) {
    if (!words.isArray())
        return;
    for (const Json::Value& element : words) {
        const auto text = json::String(Member(element, "text"));
        const Json::Value& position = Member(element, "position");
        if (!text || !position.isArray() || position.size() != 2)
            continue;
        const auto xy = reals.ReadArray(position);
        if (!xy)
            continue;
        PlacedWord word{*text, (*xy)[0], (*xy)[1], 0};
        if (const auto width = reals.Read(Member(element, "width")); width && *width > 0)
            word.width = *width;
        style.words.push_back(std::move(word));
    }
}

// Render mode, line cap and line join are limited to the values PDF defines for them (0 to 7, 0 to
// 2 and 0 to 2); other numbers leave the default, so they never reach the content stream.
void ReadStyleKeys(RealReader& reals, const Json::Value& item, DrawingStyle& style, int pdfOutputType) {
    ReadColour(Member(item, "strokeColor"), style.strokeColour, pdfOutputType);
    ReadColour(Member(item, "fillColor"), style.fillColour, pdfOutputType);
    ReadDouble(reals, item, "charSpace", style.charSpace);
    ReadDouble(reals, item, "wordSpace", style.wordSpace);
    ReadDouble(reals, item, "lineWidth", style.lineWidth);
    ReadDouble(reals, item, "miterLimit", style.miterLimit);
    if (auto mode = json::Integer(Member(item, "renderMode")); mode && *mode >= 0 && *mode <= 7)
        style.renderMode = *mode;
    if (auto cap = json::Integer(Member(item, "lineCap")); cap && *cap >= 0 && *cap <= 2)
        style.lineCap = *cap;
    if (auto join = json::Integer(Member(item, "lineJoin")); join && *join >= 0 && *join <= 2)
        style.lineJoin = *join;
    const Json::Value& dashes = Member(item, "dashArray");
    // Entries that yield no number are passed over, and the remaining lengths move together in
    // order.
    if (dashes.isArray())
        for (const Json::Value& dash : dashes)
            if (const auto length = reals.Read(dash))
                style.dashArray.push_back(*length);
    if (auto phase = json::Integer(Member(item, "dashPhase")))
        style.dashPhase = *phase;
    if (auto fillType = json::Integer(Member(item, "fillType")))
        style.fillType = *fillType;
}

} // namespace

std::optional<DrawingStyle> ReadDrawingStyle(const Json::Value& item, DrawingStyle::Kind kind,
                                             int pdfOutputType) {
    RealReader reals;
    DrawingStyle style;
    style.kind = kind;
    ReadCommonKeys(reals, item, style);
    // Only the keys of the given kind are read, so a "text" key in a path item has no effect. The
    // kind comes from the caller, not from the JSON.
    switch (kind) {
    case DrawingStyle::Kind::Text:
        ReadDouble(reals, item, "fontSize", style.fontSize);
        if (auto text = json::String(Member(item, "text")))
            style.text = *text;
        if (auto kerning = json::Boolean(Member(item, "kerning")))
            style.kerning = *kerning;
        ReadWords(reals, Member(item, "words"), style);
        break;
    case DrawingStyle::Kind::Image:
        ReadDouble(reals, item, "imageWidth", style.imageWidth);
        ReadDouble(reals, item, "imageHeight", style.imageHeight);
        break;
    case DrawingStyle::Kind::Path:
        if (auto stroke = json::Boolean(Member(item, "isStroke")))
            style.isStroke = *stroke;
        ReadSegments(reals, Member(item, "segments"), style);
        break;
    }
    ReadStyleKeys(reals, item, style, pdfOutputType);
    // Checked once, after every key has been read. Any new real number must go through the same
    // reader, or an oversized value would slip past this check. One refused number, even in a
    // single dash or word, discards the whole item.
    if (reals.Refused())
        return std::nullopt;
    return style;
}

} // namespace kestrel
