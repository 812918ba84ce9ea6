// The own keys of each annotation subtype.
#include "annotations/AnnotationJson.h"
#include "annotations/AnnotationKeys.h"
#include "interface/JsonText.h"

#include <limits>

namespace kestrel {

namespace {

using json::Member;
using Subtype = AnnotationSubtype;

std::vector<double> NumbersOr(const Json::Value& value, std::initializer_list<unsigned> sizes) {
    return annotation_json::Numbers(value, sizes).value_or(std::vector<double>{});
}

// An array of numbers whose size is a multiple of the step (and not zero); empty otherwise.
std::vector<double> NumbersInSteps(const Json::Value& value, unsigned step, bool allowEmpty) {
    if (!value.isArray() || value.size() % step != 0 || (!allowEmpty && value.empty()))
        return {};
    std::vector<double> numbers;
    for (const Json::Value& element : value) {
        if (!element.isNumeric())
            return {};
        numbers.push_back(element.asDouble());
    }
    return numbers;
}

std::vector<std::string> TwoNames(const Json::Value& value) {
    if (!value.isArray() || value.size() != 2 || !value[0].isString() || !value[1].isString())
        return {};
    return {value[0].asString(), value[1].asString()};
}

void ReadLineKeys(const Json::Value& description, AnnotationDetails& details) {
    if (const auto line = annotation_json::Numbers(Member(description, "line"), {4}))
        std::copy(line->begin(), line->end(), details.line.begin());
    details.borderStyle = annotation_json::ReadBorderStyle(Member(description, "borderStyle"));
    details.lineEndings = TwoNames(Member(description, "lineEnding"));
    details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
    details.leaderLength = annotation_json::Number(Member(description, "leadLineLength"));
    const double unbounded = std::numeric_limits<double>::infinity();
    details.leaderExtension =
        annotation_json::NumberWithin(Member(description, "leadLineExtensionLength"), 0, unbounded);
    details.caption = json::Boolean(Member(description, "caption"));
    details.leaderOffset =
        annotation_json::NumberWithin(Member(description, "leadLineOffsetLength"), 0, unbounded);
    details.captionPosition = json::String(Member(description, "captionPosition"));
    details.captionOffset = NumbersOr(Member(description, "captionOffset"), {2});
}

void ReadFreeTextKeys(const Json::Value& description, AnnotationDetails& details) {
    details.defaultAppearance = json::String(Member(description, "defaultAppearance")).value_or("");
    details.quadding = json::Integer(Member(description, "q"));
    details.defaultStyle = json::String(Member(description, "defaultStyle"));
    details.callout = NumbersOr(Member(description, "callout"), {4, 6});
    details.borderEffect = annotation_json::ReadBorderEffect(Member(description, "borderEffect"));
    details.rectDifference = NumbersOr(Member(description, "rectDifference"), {4});
    details.borderStyle = annotation_json::ReadBorderStyle(Member(description, "borderStyle"));
    details.lineEnding = json::String(Member(description, "lineEnding"));
}

void ReadInkList(const Json::Value& value, AnnotationDetails& details) {
    if (!value.isArray())
        return;
    for (const Json::Value& stroke : value) {
        if (!stroke.isArray())
            continue;
        std::vector<double> points = NumbersInSteps(stroke, 2, true);
        if (points.size() == stroke.size())
            details.inkList.push_back(std::move(points));
    }
}

} // namespace

void ReadSubtypeKeys(const Json::Value& description, AnnotationRecord& record) {
    AnnotationDetails& details = record.details;
    switch (record.subtype) {
    case Subtype::Text:
        details.iconName = json::String(Member(description, "iconName"));
        details.open = json::Boolean(Member(description, "open"));
        details.state = json::String(Member(description, "state"));
        details.stateModel = json::String(Member(description, "stateModel"));
        break;
    case Subtype::FreeText:
        ReadFreeTextKeys(description, details);
        break;
    case Subtype::Line:
        ReadLineKeys(description, details);
        break;
    case Subtype::Square:
    case Subtype::Circle:
        details.borderStyle = annotation_json::ReadBorderStyle(Member(description, "borderStyle"));
        details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
        details.borderEffect = annotation_json::ReadBorderEffect(Member(description, "borderEffect"));
        details.rectDifference = NumbersOr(Member(description, "rectDifference"), {4});
        break;
    case Subtype::Polygon:
    case Subtype::PolyLine:
        details.vertices = NumbersInSteps(Member(description, "vertices"), 2, true);
        details.lineEndings = TwoNames(Member(description, "lineEnding"));
        details.borderStyle = annotation_json::ReadBorderStyle(Member(description, "borderStyle"));
        details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
        details.borderEffect = annotation_json::ReadBorderEffect(Member(description, "borderEffect"));
        break;
    case Subtype::Highlight:
    case Subtype::Underline:
    case Subtype::Squiggly:
    case Subtype::StrikeOut:
        details.quadPoints = NumbersInSteps(Member(description, "quadPoints"), 8, false);
        break;
    case Subtype::Stamp:
        details.iconName = json::String(Member(description, "iconName"));
        break;
    case Subtype::Caret:
        details.rectDifference = NumbersOr(Member(description, "rectDifference"), {4});
        details.symbol = json::String(Member(description, "symbol"));
        break;
    case Subtype::Ink:
        ReadInkList(Member(description, "inkList"), details);
        details.borderStyle = annotation_json::ReadBorderStyle(Member(description, "borderStyle"));
        break;
    case Subtype::Popup:
        details.open = json::Boolean(Member(description, "open"));
        break;
    default:
        break;
    }
}

} // namespace kestrel
