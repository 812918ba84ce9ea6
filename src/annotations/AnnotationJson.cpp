/*
 * Converts the JSON values of an annotation description into typed optionals; an empty result
 * means the value had the wrong type, size or range. Reals pass through the caller's RealReader,
 * while colours and dash lengths are read as integers and bypass it. The two border readers build
 * on NumberWithin and still return an object when single members were unusable, so one bad member
 * does not lose the others.
 */
#include "annotations/AnnotationJson.h"

#include "base/JsonText.h"

#include <algorithm>

namespace kestrel::annotation_json {

std::optional<std::vector<double>> Numbers(json::RealReader& reals, const Json::Value& value,
                                           std::initializer_list<unsigned> sizes) {
    // The size is checked before any element is read, so an array of the wrong size never reaches
    // the reader.
    if (!value.isArray() || std::find(sizes.begin(), sizes.end(), value.size()) == sizes.end())
        return std::nullopt;
    return reals.ReadArray(value);
}

std::optional<AnnotationColour> Colour(const Json::Value& value) {
    if (!value.isArray() || (value.size() != 3 && value.size() != 4))
        return std::nullopt;
    AnnotationColour colour{0, 0, 0};
    // A fourth component must also be an integer in range but is then dropped: [255, 0, 0, 128]
    // gives 255, 0, 0, while [255, 0, 0, 300] gives no colour.
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        const auto component = json::Integer(value[i]);
        if (!component || *component < 0 || *component > 255)
            return std::nullopt;
        if (i < 3)
            colour[i] = static_cast<uint8_t>(*component);
    }
    return colour;
}

std::optional<DocumentDate> Date(const Json::Value& value) {
    if (!value.isString())
        return std::nullopt;
    return DocumentDate::FromPdfString(value.asString());
}

std::optional<double> NumberWithin(json::RealReader& reals, const Json::Value& value, double minimum,
                                   double maximum) {
    const auto number = reals.Read(value);
    // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused
    // too.
    if (!number || !(*number >= minimum && *number <= maximum))
        return std::nullopt;
    return number;
}

std::optional<BorderStyle> ReadBorderStyle(json::RealReader& reals, const Json::Value& value) {
    if (!value.isObject())
        return std::nullopt;
    BorderStyle style;
    style.width = NumberWithin(reals, json::Member(value, "width"), 0, kLargestReal);
    style.style = json::String(json::Member(value, "style"));
    const Json::Value& dash = json::Member(value, "dash");
    if (dash.isArray() && dash.size() <= 2) {
        for (const Json::Value& element : dash) {
            const auto length = json::Integer(element);
            if (!length) {
                // One element that is no integer discards the whole pattern, so [3, "x"] leaves
                // the dash empty, not as [3].
                style.dash.clear();
                break;
            }
            style.dash.push_back(*length);
        }
    }
    return style;
}

std::optional<BorderEffect> ReadBorderEffect(json::RealReader& reals, const Json::Value& value) {
    if (!value.isObject())
        return std::nullopt;
    BorderEffect effect;
    effect.style = json::String(json::Member(value, "style"));
    effect.intensity = NumberWithin(reals, json::Member(value, "intensity"), 0, 2);
    return effect;
}

} // namespace kestrel::annotation_json
