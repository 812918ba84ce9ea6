// The own keys of each annotation subtype.
#include "annotations/AnnotationJson.h"
#include "annotations/AnnotationKeys.h"
#include "base/JsonText.h"

namespace kestrel {

namespace {

using json::Member;
using Subtype = AnnotationSubtype;

using json::RealReader;

// Turns a nullopt from Numbers into an empty vector, so in the fields filled through here empty
// stands for a missing key as well as for a value that was not accepted.
std::vector<double> NumbersOr(RealReader& reals, const Json::Value& value,
                              std::initializer_list<unsigned> sizes) {
    return annotation_json::Numbers(reals, value, sizes).value_or(std::vector<double>{});
}

// An array of numbers whose size is a multiple of the step (and not zero); empty otherwise.
std::vector<double> NumbersInSteps(RealReader& reals, const Json::Value& value, unsigned step,
                                   bool allowEmpty) {
    // Zero is a multiple of any step, so an empty array passes the modulo test and needs the
    // separate flag: quad points refuse it, vertices and ink strokes take it. With step 8, 16
    // numbers go on to the read, while 12 leave a remainder of 4 and give an empty vector.
    if (!value.isArray() || value.size() % step != 0 || (!allowEmpty && value.empty()))
        return {};
    // ReadArray is all or nothing: one element that is not a number, or is out of range, empties
    // the whole result. The out-of-range case is also remembered in reals.
    return reals.ReadArray(value).value_or(std::vector<double>{});
}

// One element that is not a string drops the pair, so the result holds either no names or exactly
// two.
std::vector<std::string> TwoNames(const Json::Value& value) {
    if (!value.isArray() || value.size() != 2 || !value[0].isString() || !value[1].isString())
        return {};
    return {value[0].asString(), value[1].asString()};
}

// Each key is read on its own, so an unsuitable value costs only its own field. A real beyond the
// limit also marks reals as refused, which the caller can see once all keys are read.
void ReadLineKeys(RealReader& reals, const Json::Value& description, AnnotationDetails& details) {
    // The size list {4} is what bounds this copy, which has no check of its own. Without an
    // accepted array details.line keeps the value it had.
    if (const auto line = annotation_json::Numbers(reals, Member(description, "line"), {4}))
        std::copy(line->begin(), line->end(), details.line.begin());
    details.borderStyle = annotation_json::ReadBorderStyle(reals, Member(description, "borderStyle"));
    details.lineEndings = TwoNames(Member(description, "lineEnding"));
    details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
    // This length may be negative, since Read only limits its magnitude; the extension and the
    // offset below are read with a lower bound of 0.
    details.leaderLength = reals.Read(Member(description, "leadLineLength"));
    details.leaderExtension =
        annotation_json::NumberWithin(reals, Member(description, "leadLineExtensionLength"), 0, kLargestReal);
    details.caption = json::Boolean(Member(description, "caption"));
    details.leaderOffset =
        annotation_json::NumberWithin(reals, Member(description, "leadLineOffsetLength"), 0, kLargestReal);
    details.captionPosition = json::String(Member(description, "captionPosition"));
    details.captionOffset = NumbersOr(reals, Member(description, "captionOffset"), {2});
}

// Here "lineEnding" is a single name kept in lineEnding, whereas lines, polygons and polylines
// read the same key as a pair into lineEndings.
void ReadFreeTextKeys(RealReader& reals, const Json::Value& description, AnnotationDetails& details) {
    // Unlike the optional strings around it, this one falls back to empty text, so a missing key
    // and an empty string look the same afterwards.
    details.defaultAppearance = json::String(Member(description, "defaultAppearance")).value_or("");
    // Any integral number that fits an int is taken, 1.0 as well as 1; its range is not checked
    // here.
    details.quadding = json::Integer(Member(description, "q"));
    details.defaultStyle = json::String(Member(description, "defaultStyle"));
    details.callout = NumbersOr(reals, Member(description, "callout"), {4, 6});
    details.borderEffect = annotation_json::ReadBorderEffect(reals, Member(description, "borderEffect"));
    details.rectDifference = NumbersOr(reals, Member(description, "rectDifference"), {4});
    details.borderStyle = annotation_json::ReadBorderStyle(reals, Member(description, "borderStyle"));
    details.lineEnding = json::String(Member(description, "lineEnding"));
}

// Strokes are judged one by one: an unsuitable one is left out and the others keep their order. A
// number beyond the limit still marks reals as refused, even though its stroke is skipped.
void ReadInkList(RealReader& reals, const Json::Value& value, AnnotationDetails& details) {
    if (!value.isArray())
        return;
    for (const Json::Value& stroke : value) {
        if (!stroke.isArray())
            continue;
        std::vector<double> points = NumbersInSteps(reals, stroke, 2, true);
        // NumbersInSteps returns an empty vector for a bad stroke and for an empty one, and the
        // sizes tell them apart. A stroke of 3 numbers compares 0 with 3 and is dropped; an empty
        // stroke compares 0 with 0 and is kept.
        if (points.size() == stroke.size())
            details.inkList.push_back(std::move(points));
    }
}

// The field types as the reader names them (and the PDF names themselves): /FT and the /Ff bits that
// tell the kinds of buttons and choices apart.
void ReadFieldKeys(const Json::Value& description, AnnotationDetails& details) {
    struct FieldKind {
        const char* name;
        const char* type;
        int flags;
    };
    // PDF counts flag bits from 1, so 1 << 15 is bit 16 (radio button), 1 << 16 is bit 17 (push
    // button) and 1 << 17 is bit 18 (combo box). Check boxes and list boxes are the kinds with
    // none of these set, which is why they share their row values with the bare "Btn" and "Ch".
    static const FieldKind kKinds[] = {
        {"text", "Tx", 0},
        {"Tx", "Tx", 0},
        {"checkbox", "Btn", 0},
        {"Btn", "Btn", 0},
        {"radiobutton", "Btn", 1 << 15},
        {"pushbutton", "Btn", 1 << 16},
        {"combobox", "Ch", 1 << 17},
        {"listbox", "Ch", 0},
        {"Ch", "Ch", 0},
        {"signature", "Sig", 0},
        {"Sig", "Sig", 0},
    };
    // The match is exact, including case, and the names in the table are distinct, so at most one
    // row applies. An unknown name leaves fieldType unset, which MissingRequiredEntry then
    // reports.
    if (const auto kind = json::String(Member(description, "fieldType")))
        for (const FieldKind& known : kKinds)
            if (*kind == known.name) {
                details.fieldType = known.type;
                details.fieldFlags = known.flags;
            }
    details.fieldName = json::String(Member(description, "fieldName"));
    // A single string becomes a list of one. In an array the elements that are not strings are
    // skipped, and a value of another type adds nothing.
    const Json::Value& value = Member(description, "fieldValue");
    if (value.isString())
        details.fieldValue.push_back(value.asString());
    else if (value.isArray())
        for (const Json::Value& element : value)
            if (element.isString())
                details.fieldValue.push_back(element.asString());
}

} // namespace

// Needs record.subtype to be set already, as it alone decides which keys are looked at; keys of
// other subtypes are ignored. Nothing is reported from here: out-of-range reals show in
// reals.Refused() and absent mandatory keys in MissingRequiredEntry.
void ReadSubtypeKeys(RealReader& reals, const Json::Value& description, AnnotationRecord& record) {
    AnnotationDetails& details = record.details;
    switch (record.subtype) {
    case Subtype::Text:
        details.iconName = json::String(Member(description, "iconName"));
        details.open = json::Boolean(Member(description, "open"));
        details.state = json::String(Member(description, "state"));
        details.stateModel = json::String(Member(description, "stateModel"));
        break;
    case Subtype::FreeText:
        ReadFreeTextKeys(reals, description, details);
        break;
    case Subtype::Line:
        ReadLineKeys(reals, description, details);
        break;
    case Subtype::Square:
    case Subtype::Circle:
        details.borderStyle = annotation_json::ReadBorderStyle(reals, Member(description, "borderStyle"));
        details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
        details.borderEffect = annotation_json::ReadBorderEffect(reals, Member(description, "borderEffect"));
        details.rectDifference = NumbersOr(reals, Member(description, "rectDifference"), {4});
        break;
    case Subtype::Polygon:
    case Subtype::PolyLine:
        details.vertices = NumbersInSteps(reals, Member(description, "vertices"), 2, true);
        details.lineEndings = TwoNames(Member(description, "lineEnding"));
        details.borderStyle = annotation_json::ReadBorderStyle(reals, Member(description, "borderStyle"));
        details.interiorColour = annotation_json::Colour(Member(description, "interiorColor"));
        details.borderEffect = annotation_json::ReadBorderEffect(reals, Member(description, "borderEffect"));
        break;
    case Subtype::Highlight:
    case Subtype::Underline:
    case Subtype::Squiggly:
    case Subtype::StrikeOut:
        // Each quadrilateral takes eight numbers, four corner points, so a list with a partial one
        // is dropped as a whole.
        details.quadPoints = NumbersInSteps(reals, Member(description, "quadPoints"), 8, false);
        break;
    case Subtype::Stamp:
        details.iconName = json::String(Member(description, "iconName"));
        break;
    case Subtype::Caret:
        details.rectDifference = NumbersOr(reals, Member(description, "rectDifference"), {4});
        details.symbol = json::String(Member(description, "symbol"));
        break;
    case Subtype::Ink:
        ReadInkList(reals, Member(description, "inkList"), details);
        details.borderStyle = annotation_json::ReadBorderStyle(reals, Member(description, "borderStyle"));
        break;
    case Subtype::Popup:
        details.open = json::Boolean(Member(description, "open"));
        break;
    case Subtype::FileAttachment:
        details.fileName = json::String(Member(description, "fileName"));
        details.iconName = json::String(Member(description, "iconName"));
        break;
    case Subtype::Movie:
        details.movieFile = json::String(Member(description, "movieFile"));
        break;
    case Subtype::Widget:
        ReadFieldKeys(description, details);
        break;
    // Sound also ends up here: it has no keys to read, and MissingRequiredEntry turns it down.
    default:
        break;
    }
}

// Expects a record already filled by ReadSubtypeKeys. An empty result means that nothing is
// missing; otherwise the text names the entry and the key that would supply it. An empty file name
// counts as missing.
std::string MissingRequiredEntry(const AnnotationRecord& record) {
    const AnnotationDetails& details = record.details;
    switch (record.subtype) {
    case Subtype::FileAttachment:
        return details.fileName && !details.fileName->empty() ? "" : "its file (/FS) needs \"fileName\"";
    case Subtype::Movie:
        return details.movieFile && !details.movieFile->empty() ? ""
                                                                : "its movie (/Movie) needs \"movieFile\"";
    case Subtype::Sound:
        return "its sound (/Sound) needs sampled sound data, which annotation JSON cannot carry";
    case Subtype::Widget:
        // The field type is also unset when "fieldType" was given but is not in the table of
        // ReadFieldKeys, hence the list of names in the message.
        return details.fieldType ? ""
                                 : "its form field type (/FT) needs \"fieldType\" (text, checkbox, "
                                   "radiobutton, pushbutton, combobox, listbox or signature)";
    default:
        return "";
    }
}

} // namespace kestrel
