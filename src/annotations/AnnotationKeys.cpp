/*
 * Fills an AnnotationRecord from its JSON description in a fixed sequence: common keys, markup
 * keys, subtype keys, then generated appearances. One RealReader is handed through the reading
 * steps and gathers whether a number was refused, so the result is asked for once at the end.
 * PDF/A output changes several steps: flags are adjusted, only the normal appearance is read, and
 * for PDF/A-1 the opacity is left out.
 */
#include "annotations/AnnotationKeys.h"

#include "annotations/AnnotationFlags.h"
#include "annotations/AnnotationJson.h"
#include "annotations/AnnotationSubtypes.h"
#include "annotations/ArchivalAppearances.h"
#include "annotations/DefaultAppearances.h"
#include "base/HostLog.h"
#include "base/JsonText.h"

#include <algorithm>

namespace kestrel {

namespace {

using json::Member;

void ReadRectangle(json::RealReader& reals, const Json::Value& value, AnnotationRectangle& rect) {
    const auto numbers = annotation_json::Numbers(reals, value, {4});
    if (!numbers)
        return;
    const auto& n = *numbers;
    // The host may give two opposite corners in either order: [100, 50, 20, 10] becomes left 20,
    // bottom 10, right 100, top 50.
    rect = {std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

void ReadBorder(const Json::Value& value, AnnotationRecord& record) {
    if (!value.isArray() || value.size() < 3)
        return;
    // Collected in a local array first, so a bad second or third number leaves the record without
    // a border instead of with half of one.
    std::array<double, 3> border{};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const auto number = json::Integer(value[i]);
        if (!number)
            return;
        border[i] = *number;
    }
    record.hasBorder = true;
    record.border = border;
    // A dash counts only as the fourth of exactly four elements. Elements that are no integers are
    // skipped one by one, so [3, "x", 2] gives 3 and 2.
    if (value.size() == 4 && value[3].isArray())
        for (const Json::Value& dash : value[3])
            if (const auto length = json::Integer(dash))
                record.borderDash.push_back(*length);
}

void ReadAppearance(const AnnotationReadContext& context, json::RealReader& reals, const Json::Value& value,
                    std::optional<AppearanceItems>& list) {
    if (!value.isArray())
        return;
    // Set before the items are read, so an empty array counts as an appearance that was given,
    // unlike a missing one.
    list.emplace();
    ReadAppearanceItems(reals, value, context.findFont, *list);
}

// PDF/A-1 (pdfOutputType 1 and 2) has no transparency: its annotations are opaque.
void ReadOpacity(const AnnotationReadContext& context, json::RealReader& reals,
                 const Json::Value& description, AnnotationRecord& record) {
    const auto opacity = annotation_json::NumberWithin(reals, Member(description, "opacity"), 0, 1);
    if (!opacity || (context.pdfOutputType != 1 && context.pdfOutputType != 2)) {
        record.markup.opacity = opacity;
        return;
    }
    // An opacity of 1 is already opaque, so dropping it changes nothing and is not reported; 0.5
    // is. In both cases the record's opacity stays unset.
    if (*opacity != 1)
        HostLog::Write("AddAnnotationToPage: the opacity %g of a %s annotation was dropped, PDF/A-1 has no "
                       "transparency\n",
                       *opacity, SubtypeName(record.subtype));
}

void ReadMarkupKeys(const Json::Value& description, MarkupInfo& markup) {
    markup.title = json::String(Member(description, "title"));
    markup.richText = json::String(Member(description, "richText"));
    markup.creation = annotation_json::Date(Member(description, "creationDate"));
    markup.subject = json::String(Member(description, "subject"));
    markup.replyType = json::String(Member(description, "replyType"));
    markup.intent = json::String(Member(description, "intent"));
}

} // namespace

bool ReadAnnotationKeys(const AnnotationReadContext& context, const Json::Value& description,
                        AnnotationRecord& record) {
    json::RealReader reals;
    ReadRectangle(reals, Member(description, "rectangle"), record.rect);
    record.name = json::String(Member(description, "name"));
    record.contents = json::String(Member(description, "contents"));
    record.modified = annotation_json::Date(Member(description, "modifiedDate"));
    record.flags = ReadAnnotationFlags(Member(description, "flags"), context.pdfVersion);
    if (context.pdfOutputType != 0)
        record.flags = ArchivalFlags(record.flags, record.subtype);
    ReadAppearance(context, reals, Member(description, "normalAppearance"), record.normalAppearance);
    if (context.pdfOutputType == 0) {
        ReadAppearance(context, reals, Member(description, "rolloverAppearance"), record.rolloverAppearance);
        ReadAppearance(context, reals, Member(description, "downAppearance"), record.downAppearance);
    }
    ReadBorder(Member(description, "border"), record);
    record.colour = annotation_json::Colour(Member(description, "color"));
    if (record.isMarkup) {
        ReadMarkupKeys(description, record.markup);
        ReadOpacity(context, reals, description, record);
    }
    ReadSubtypeKeys(reals, description, record);
    // Checked after the last read through reals and before any appearance is built, so a refused
    // annotation costs no appearance work. The record is partly filled by then and must be
    // discarded.
    if (reals.Refused())
        return false;
    // Must follow ReadSubtypeKeys, as the record is complete only then; the archival step comes
    // after it and so sees its result.
    BuildDefaultAppearance(record);
    if (context.pdfOutputType != 0)
        BuildArchivalAppearance(record, context.findFont);
    return true;
}

} // namespace kestrel
