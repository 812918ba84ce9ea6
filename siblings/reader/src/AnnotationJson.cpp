#include "AnnotationJson.h"

#include "JsonBuffer.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "ObjectPositions.h"
#include "PageAnnotations.h"
#include "ReaderCodes.h"

#include <algorithm>
#include <cmath>

namespace kpdfr {
namespace {

enum class ValueKind {
    Text,
    Name,
    Number,
    Integer,
    Boolean,
    Numbers,
    NumberLists,
    NameOrNames,
    Colour,
    Border,
    BorderStyle,
    BorderEffect,
    Flags,
};

struct AnnotationKey {
    const char* json;
    const char* pdf;
    ValueKind kind;
};

// Every key the writer reads, with the dictionary entry it came from. A key the writer ignores
// for a subtype does no harm, so the table is not split by subtype.
constexpr AnnotationKey kKeys[] = {
    {"contents", "Contents", ValueKind::Text},
    {"name", "NM", ValueKind::Text},
    {"modifiedDate", "M", ValueKind::Text},
    {"flags", "F", ValueKind::Flags},
    {"border", "Border", ValueKind::Border},
    {"color", "C", ValueKind::Colour},
    {"title", "T", ValueKind::Text},
    {"opacity", "CA", ValueKind::Number},
    {"richText", "RC", ValueKind::Text},
    {"creationDate", "CreationDate", ValueKind::Text},
    {"subject", "Subj", ValueKind::Text},
    {"replyType", "RT", ValueKind::Name},
    {"intent", "IT", ValueKind::Name},
    {"iconName", "Name", ValueKind::Name},
    {"open", "Open", ValueKind::Boolean},
    {"state", "State", ValueKind::Text},
    {"stateModel", "StateModel", ValueKind::Text},
    {"defaultAppearance", "DA", ValueKind::Text},
    {"q", "Q", ValueKind::Integer},
    {"defaultStyle", "DS", ValueKind::Text},
    {"callout", "CL", ValueKind::Numbers},
    {"borderEffect", "BE", ValueKind::BorderEffect},
    {"rectDifference", "RD", ValueKind::Numbers},
    {"borderStyle", "BS", ValueKind::BorderStyle},
    {"lineEnding", "LE", ValueKind::NameOrNames},
    {"line", "L", ValueKind::Numbers},
    {"interiorColor", "IC", ValueKind::Colour},
    {"leadLineLength", "LL", ValueKind::Number},
    {"leadLineExtensionLength", "LLE", ValueKind::Number},
    {"caption", "Cap", ValueKind::Boolean},
    {"leadLineOffsetLength", "LLO", ValueKind::Number},
    {"captionPosition", "CP", ValueKind::Name},
    {"captionOffset", "CO", ValueKind::Numbers},
    {"vertices", "Vertices", ValueKind::Numbers},
    {"quadPoints", "QuadPoints", ValueKind::Numbers},
    {"symbol", "Sy", ValueKind::Name},
    {"inkList", "InkList", ValueKind::NumberLists},
};

struct FlagName {
    int bit;
    const char* name;
};

constexpr FlagName kFlagNames[] = {
    {1, "invisible"}, {2, "hidden"},    {4, "print"},    {8, "noZoom"},         {16, "noRotate"},
    {32, "noView"},   {64, "readOnly"}, {128, "locked"}, {256, "toggleNoView"}, {512, "lockedContents"},
};

int ColourByte(float component) {
    return static_cast<int>(std::lround(255.0f * fz_clamp(component, 0.0f, 1.0f)));
}

void WriteColour(fz_context* ctx, JsonBuffer& json, pdf_obj* colour) {
    float c[4] = {0, 0, 0, 0};
    int n = pdf_array_len(ctx, colour);
    for (int i = 0; i < n && i < 4; ++i) {
        c[i] = pdf_array_get_real(ctx, colour, i);
    }
    float rgb[3] = {c[0], c[0], c[0]};
    if (n == 3) {
        rgb[1] = c[1];
        rgb[2] = c[2];
    } else if (n == 4) {
        for (int i = 0; i < 3; ++i) {
            rgb[i] = (1 - c[i]) * (1 - c[3]);
        }
    }
    json.BeginArray();
    for (float component : rgb) {
        json.Integer(ColourByte(component));
    }
    json.EndArray();
}

void WriteNumbers(fz_context* ctx, JsonBuffer& json, pdf_obj* array) {
    json.BeginArray();
    for (int i = 0; i < pdf_array_len(ctx, array); ++i) {
        json.Number(pdf_array_get_real(ctx, array, i));
    }
    json.EndArray();
}

void WriteIntegers(fz_context* ctx, JsonBuffer& json, pdf_obj* array, int count) {
    for (int i = 0; i < count; ++i) {
        json.Integer(static_cast<int>(std::lround(pdf_array_get_real(ctx, array, i))));
    }
}

void WriteFlags(fz_context* ctx, JsonBuffer& json, pdf_obj* value) {
    int flags = pdf_to_int(ctx, value);
    json.BeginArray();
    for (const FlagName& flag : kFlagNames) {
        if ((flags & flag.bit) != 0) {
            json.String(flag.name);
        }
    }
    json.EndArray();
}

void WriteBorder(fz_context* ctx, JsonBuffer& json, pdf_obj* border) {
    json.BeginArray();
    WriteIntegers(ctx, json, border, 3);
    pdf_obj* dash = pdf_array_get(ctx, border, 3);
    if (pdf_is_array(ctx, dash)) {
        json.BeginArray();
        WriteIntegers(ctx, json, dash, pdf_array_len(ctx, dash));
        json.EndArray();
    }
    json.EndArray();
}

void WriteBorderStyle(fz_context* ctx, JsonBuffer& json, pdf_obj* style) {
    json.BeginObject();
    if (pdf_is_number(ctx, pdf_dict_get(ctx, style, PDF_NAME(W)))) {
        json.Key("width");
        json.Number(pdf_dict_get_real(ctx, style, PDF_NAME(W)));
    }
    if (pdf_is_name(ctx, pdf_dict_get(ctx, style, PDF_NAME(S)))) {
        json.Key("style");
        json.String(pdf_to_name(ctx, pdf_dict_get(ctx, style, PDF_NAME(S))));
    }
    pdf_obj* dash = pdf_dict_get(ctx, style, PDF_NAME(D));
    if (pdf_is_array(ctx, dash)) {
        json.Key("dash");
        json.BeginArray();
        WriteIntegers(ctx, json, dash, pdf_array_len(ctx, dash));
        json.EndArray();
    }
    json.EndObject();
}

void WriteBorderEffect(fz_context* ctx, JsonBuffer& json, pdf_obj* effect) {
    json.BeginObject();
    if (pdf_is_name(ctx, pdf_dict_get(ctx, effect, PDF_NAME(S)))) {
        json.Key("style");
        json.String(pdf_to_name(ctx, pdf_dict_get(ctx, effect, PDF_NAME(S))));
    }
    if (pdf_is_number(ctx, pdf_dict_get(ctx, effect, PDF_NAME(I)))) {
        json.Key("intensity");
        json.Number(pdf_dict_get_real(ctx, effect, PDF_NAME(I)));
    }
    json.EndObject();
}

void WriteNameOrNames(fz_context* ctx, JsonBuffer& json, pdf_obj* value) {
    if (pdf_is_name(ctx, value)) {
        json.String(pdf_to_name(ctx, value));
        return;
    }
    json.BeginArray();
    for (int i = 0; i < pdf_array_len(ctx, value); ++i) {
        json.String(pdf_to_name(ctx, pdf_array_get(ctx, value, i)));
    }
    json.EndArray();
}

void WriteNumberLists(fz_context* ctx, JsonBuffer& json, pdf_obj* lists) {
    json.BeginArray();
    for (int i = 0; i < pdf_array_len(ctx, lists); ++i) {
        WriteNumbers(ctx, json, pdf_array_get(ctx, lists, i));
    }
    json.EndArray();
}

// Whether the entry has the type the key needs; anything else is left out.
bool Fits(fz_context* ctx, pdf_obj* value, ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
        return pdf_is_string(ctx, value);
    case ValueKind::Name:
        return pdf_is_name(ctx, value);
    case ValueKind::Number:
    case ValueKind::Integer:
    case ValueKind::Flags:
        return pdf_is_number(ctx, value);
    case ValueKind::Boolean:
        return pdf_is_bool(ctx, value);
    case ValueKind::NameOrNames:
        return pdf_is_name(ctx, value) || pdf_is_array(ctx, value);
    case ValueKind::BorderStyle:
    case ValueKind::BorderEffect:
        return pdf_is_dict(ctx, value);
    case ValueKind::Colour:
        return pdf_array_len(ctx, value) > 0;
    default:
        return pdf_is_array(ctx, value);
    }
}

void WriteValue(fz_context* ctx, JsonBuffer& json, pdf_obj* value, ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
        return json.String(pdf_to_text_string(ctx, value));
    case ValueKind::Name:
        return json.String(pdf_to_name(ctx, value));
    case ValueKind::Number:
        return json.Number(pdf_to_real(ctx, value));
    case ValueKind::Integer:
        return json.Integer(pdf_to_int(ctx, value));
    case ValueKind::Boolean:
        return json.Boolean(pdf_to_bool(ctx, value) != 0);
    case ValueKind::Numbers:
        return WriteNumbers(ctx, json, value);
    case ValueKind::NumberLists:
        return WriteNumberLists(ctx, json, value);
    case ValueKind::NameOrNames:
        return WriteNameOrNames(ctx, json, value);
    case ValueKind::Colour:
        return WriteColour(ctx, json, value);
    case ValueKind::Border:
        return WriteBorder(ctx, json, value);
    case ValueKind::BorderStyle:
        return WriteBorderStyle(ctx, json, value);
    case ValueKind::BorderEffect:
        return WriteBorderEffect(ctx, json, value);
    case ValueKind::Flags:
        return WriteFlags(ctx, json, value);
    }
}

// Annotations name each other by object; the output names them by their index in the array.
void WriteReference(fz_context* ctx, JsonBuffer& json, const char* key, pdf_obj* reference,
                    const ObjectPositions& placements) {
    int index = FindPosition(placements, pdf_to_num(ctx, reference));
    if (index >= 0) {
        json.Key(key);
        json.Integer(index);
    }
}

void WriteAnnotation(fz_context* ctx, JsonBuffer& json, pdf_obj* annot, int pageIndex,
                     const ObjectPositions& placements) {
    json.BeginObject();
    json.Key("type");
    json.String(pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype))));
    json.Key("page");
    json.Integer(pageIndex);
    fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
    json.Key("rectangle");
    json.BeginArray();
    for (float edge : {rect.x0, rect.y0, rect.x1, rect.y1}) {
        json.Number(edge);
    }
    json.EndArray();
    for (const AnnotationKey& key : kKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, annot, key.pdf);
        if (value != nullptr && Fits(ctx, value, key.kind)) {
            json.Key(key.json);
            WriteValue(ctx, json, value, key.kind);
        }
    }
    WriteReference(ctx, json, "inReplyTo", pdf_dict_get(ctx, annot, PDF_NAME(IRT)), placements);
    WriteReference(ctx, json, "popup", pdf_dict_get(ctx, annot, PDF_NAME(Popup)), placements);
    json.EndObject();
}

bool IsAnnotation(fz_context* ctx, pdf_obj* annot) {
    return pdf_is_dict(ctx, annot) && pdf_is_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
}

// Visits the annotations of pages first..last in output order; the visitor gets the array entry
// (a reference, usually), the page and the output index.
template <typename Visitor>
int VisitAnnotations(fz_context* ctx, pdf_document* doc, int first, int last, Visitor&& visit) {
    int index = 0;
    for (int page = first; page <= last; ++page) {
        pdf_obj* annots = PageAnnotations(ctx, doc, page);
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* entry = pdf_array_get(ctx, annots, i);
            if (IsAnnotation(ctx, entry)) {
                visit(entry, page, index++);
            }
        }
    }
    return index;
}

void WriteAnnotations(fz_context* ctx, pdf_document* doc, int first, int last, ObjectPositions& placements,
                      JsonBuffer& json) {
    placements.count = VisitAnnotations(ctx, doc, first, last, [](pdf_obj*, int, int) {});
    placements.entries = fz_malloc_array(ctx, placements.count, ObjectPosition);
    // Objects load lazily and may be repaired on the way: the second walk must not trust the first.
    int placed = VisitAnnotations(ctx, doc, first, last, [&](pdf_obj* entry, int, int index) {
        if (index < placements.count) {
            placements.entries[index] = {pdf_to_num(ctx, entry), index};
        }
    });
    placements.count = std::min(placements.count, placed);
    SortByObjectNumber(placements);
    json.BeginObject();
    json.Key("annot");
    json.BeginArray();
    VisitAnnotations(ctx, doc, first, last, [&](pdf_obj* entry, int page, int) {
        WriteAnnotation(ctx, json, entry, page, placements);
    });
    json.EndArray();
    json.EndObject();
}

struct PageSpan {
    int first;
    int last;
};

int BuildJsonText(fz_context* ctx, pdf_document* doc, PageSpan pages, std::string& json) {
    BufferHandle buffer(ctx);
    ObjectPositions placements;
    const char* text = nullptr;
    int code = kOk;
    fz_var(placements);
    fz_var(text);
    fz_var(code);
    fz_try(ctx) {
        *buffer.receive() = fz_new_buffer(ctx, 4096);
        JsonBuffer writer(ctx, buffer.get());
        WriteAnnotations(ctx, doc, pages.first, pages.last, placements, writer);
        text = writer.Text();
    }
    fz_always(ctx) {
        fz_free(ctx, placements.entries);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    if (code == kOk) {
        json.assign(text);
    }
    return code;
}

} // namespace

int BuildAnnotationJson(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, std::string& json) {
    if (pageIndex == -1) {
        return BuildJsonText(ctx, pdf.pdf(), {0, pdf.pageCount() - 1}, json);
    }
    if (pageIndex < 0 || pageIndex >= pdf.pageCount()) {
        return kPageOutOfRange;
    }
    return BuildJsonText(ctx, pdf.pdf(), {pageIndex, pageIndex}, json);
}

} // namespace kpdfr
