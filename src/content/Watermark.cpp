#include "content/Watermark.h"

#include "interface/JsonText.h"

#include <cmath>

namespace kestrel {

namespace {

using json::Member;

std::optional<Json::Value> ParseObject(const char* text) {
    auto parsed = json::Parse(text ? text : "");
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed;
}

std::optional<double> NumberOf(const Json::Value& value) {
    return value.isNumeric() ? std::optional<double>(value.asDouble()) : std::nullopt;
}

void ReadColour(const Json::Value& value, Watermark& watermark) {
    if (!value.isArray() || value.size() != 3)
        return;
    std::array<uint8_t, 3> colour{};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const auto component = json::Integer(value[i]);
        if (!component)
            return;
        colour[i] = static_cast<uint8_t>(*component);
    }
    watermark.colour = colour;
}

void ReadKindKeys(const Json::Value& root, TextWatermark& watermark) {
    if (const auto content = json::String(Member(root, "content")))
        watermark.text = *content;
    if (const auto size = NumberOf(Member(root, "fontSize")))
        watermark.fontSize = *size;
}

void ReadKindKeys(const Json::Value& root, ImageWatermark& watermark) {
    const auto width = NumberOf(Member(root, "imageWidth"));
    const auto height = NumberOf(Member(root, "imageHeight"));
    if (width && height) {
        watermark.imageWidth = std::trunc(*width);
        watermark.imageHeight = std::trunc(*height);
    }
}

} // namespace

bool ReadWatermarkJson(const char* text, int pdfOutputType, Watermark& watermark) {
    const auto root = ParseObject(text);
    if (!root)
        return false;
    if (auto* textWatermark = dynamic_cast<TextWatermark*>(&watermark))
        ReadKindKeys(*root, *textWatermark);
    if (auto* imageWatermark = dynamic_cast<ImageWatermark*>(&watermark))
        ReadKindKeys(*root, *imageWatermark);
    ReadColour(Member(*root, "color"), watermark);
    if (pdfOutputType != 1 && pdfOutputType != 2)
        watermark.opacity = NumberOf(Member(*root, "opacity"));
    watermark.rotate = NumberOf(Member(*root, "rotate"));
    const auto positionType = json::Integer(Member(*root, "positionType"));
    if (positionType)
        watermark.positionType = *positionType;
    if (positionType && *positionType == 0) {
        watermark.xpos = NumberOf(Member(*root, "xpos")).value_or(0);
        watermark.ypos = NumberOf(Member(*root, "ypos")).value_or(0);
    }
    return true;
}

std::optional<std::string> WatermarkContent(const char* text) {
    const auto root = ParseObject(text);
    return root ? json::String(Member(*root, "content")) : std::nullopt;
}

} // namespace kestrel
