/*
 * Fills a Watermark from the JSON that describes it. ReadWatermarkJson parses the text to a root
 * object, lets the overload for the watermark's kind read its own keys, then reads the shared
 * ones. One RealReader serves all the real numbers, so a single question at the end tells whether
 * one was refused. Most missing keys leave a field as it was, but rotate is overwritten even then.
 */
#include "content/Watermark.h"

#include "base/JsonText.h"
#include "base/RealReader.h"

#include <cmath>

namespace kestrel {

namespace {

using json::Member;
using json::RealReader;

std::optional<Json::Value> ParseObject(const char* text) {
    auto parsed = json::Parse(text ? text : "");
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed;
}

void ReadColour(const Json::Value& value, Watermark& watermark) {
    if (!value.isArray() || value.size() != 3)
        return;
    // Collected aside, so that a bad third component leaves the old colour whole.
    std::array<uint8_t, 3> colour{};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const auto component = json::Integer(value[i]);
        if (!component)
            return;
        colour[i] = static_cast<uint8_t>(*component);
    }
    watermark.colour = colour;
}

void ReadKindKeys(RealReader& reals, const Json::Value& root, TextWatermark& watermark) {
    if (const auto content = json::String(Member(root, "content")))
        watermark.text = *content;
    if (const auto size = reals.Read(Member(root, "fontSize")))
        watermark.fontSize = *size;
}

void ReadKindKeys(RealReader& reals, const Json::Value& root, ImageWatermark& watermark) {
    const auto width = reals.Read(Member(root, "imageWidth"));
    const auto height = reals.Read(Member(root, "imageHeight"));
    // Both sizes or neither: imageWidth alone changes nothing, while 200.7 by 100.2 is stored as
    // 200 by 100.
    if (width && height) {
        watermark.imageWidth = std::trunc(*width);
        watermark.imageHeight = std::trunc(*height);
    }
}

} // namespace

WatermarkJson ReadWatermarkJson(const char* text, int pdfOutputType, Watermark& watermark) {
    const auto root = ParseObject(text);
    if (!root)
        return WatermarkJson::NotAnObject;
    RealReader reals;
    if (auto* textWatermark = dynamic_cast<TextWatermark*>(&watermark))
        ReadKindKeys(reals, *root, *textWatermark);
    if (auto* imageWatermark = dynamic_cast<ImageWatermark*>(&watermark))
        ReadKindKeys(reals, *root, *imageWatermark);
    ReadColour(Member(*root, "color"), watermark);
    if (pdfOutputType != 1 && pdfOutputType != 2)
        watermark.opacity = reals.Read(Member(*root, "opacity"));
    watermark.rotate = reals.Read(Member(*root, "rotate"));
    const auto positionType = json::Integer(Member(*root, "positionType"));
    if (positionType)
        watermark.positionType = *positionType;
    // Needs an explicit 0 in the JSON: a positionType that is merely left at 0 keeps the old
    // coordinates.
    if (positionType && *positionType == 0) {
        watermark.xpos = reals.Read(Member(*root, "xpos")).value_or(0);
        watermark.ypos = reals.Read(Member(*root, "ypos")).value_or(0);
    }
    // Asked last, when fields may already have been changed.
    return reals.Refused() ? WatermarkJson::Refused : WatermarkJson::Read;
}

std::optional<std::string> WatermarkContent(const char* text) {
    const auto root = ParseObject(text);
    return root ? json::String(Member(*root, "content")) : std::nullopt;
}

} // namespace kestrel
