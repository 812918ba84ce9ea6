/*
 * Checks whether a PDF object suits a value kind and writes it as exactly one JSON value. The
 * caller asks FitsValueKind first, then writes the key, then calls WriteAnnotationValue, which
 * trusts that answer and picks a helper by kind. Inside arrays and dictionaries the helpers are
 * lenient: array elements of the wrong type turn into 0, an empty string or an empty list, while
 * unsuitable dictionary entries are left out.
 */
#include "AnnotationValueJson.h"

#include <cmath>

namespace kpdfr {
namespace {

// One bit of /F, as a mask rather than a bit position, with its output name.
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
    // Starts as grey from the first component, which also serves for component counts other than 3
    // and 4. A single 0.5 gives 128, 128, 128.
    float rgb[3] = {c[0], c[0], c[0]};
    if (n == 3) {
        rgb[1] = c[1];
        rgb[2] = c[2];
    } else if (n == 4) {
        for (int i = 0; i < 3; ++i) {
            // Each ink and black reduce the light together: CMYK 0, 1, 0, 0.5 gives 0.5, 0, 0.5
            // and so the bytes 128, 0, 128.
            rgb[i] = (1 - c[i]) * (1 - c[3]);
        }
    }
    json.BeginArray();
    for (float component : rgb) {
        json.Integer(ColourByte(component));
    }
    json.EndArray();
}

// An element that is not a number is written as 0 instead of being skipped, so coordinates keep
// their places in the list.
void WriteNumbers(fz_context* ctx, JsonBuffer& json, pdf_obj* array) {
    json.BeginArray();
    for (int i = 0; i < pdf_array_len(ctx, array); ++i) {
        json.Number(pdf_array_get_real(ctx, array, i));
    }
    json.EndArray();
}

// Writes no brackets, so that callers can add more to the same array. Values are rounded, 1.5 to
// 2, and positions past the end of the PDF array read as 0.
void WriteIntegers(fz_context* ctx, JsonBuffer& json, pdf_obj* array, int count) {
    for (int i = 0; i < count; ++i) {
        json.Integer(static_cast<int>(std::lround(pdf_array_get_real(ctx, array, i))));
    }
}

// Names come in table order: 132 is 4 + 128 and gives "print" and "locked". Bits without a name
// are dropped, and 0 gives an empty array.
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
    // Three numbers are written whatever the array's length, so the dash stays in fourth place: [0
    // 0 1 [3 2]] keeps its shape, and an empty array becomes [0, 0, 0].
    WriteIntegers(ctx, json, border, 3);
    pdf_obj* dash = pdf_array_get(ctx, border, 3);
    if (pdf_is_array(ctx, dash)) {
        json.BeginArray();
        WriteIntegers(ctx, json, dash, pdf_array_len(ctx, dash));
        json.EndArray();
    }
    json.EndArray();
}

// Each entry is tested by itself, so a missing or mistyped one leaves out only its own key, and
// the object may end up empty. The width keeps its fraction, while dash lengths are rounded to
// integers.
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

// A single name stays a plain string instead of becoming an array of one. In an array, an element
// that is not a name becomes an empty string, so the others keep their positions.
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

// An element that is not an array has length 0 for MuPDF and becomes an empty list, which keeps
// the number of lists unchanged.
void WriteNumberLists(fz_context* ctx, JsonBuffer& json, pdf_obj* lists) {
    json.BeginArray();
    for (int i = 0; i < pdf_array_len(ctx, lists); ++i) {
        WriteNumbers(ctx, json, pdf_array_get(ctx, lists, i));
    }
    json.EndArray();
}

} // namespace

bool FitsValueKind(fz_context* ctx, pdf_obj* value, ValueKind kind) {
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
        // An empty array is refused, because WriteColour would turn it into black.
        return pdf_array_len(ctx, value) > 0;
    // Covers Numbers, NumberLists and Border. A new kind without a case of its own is treated as
    // an array too.
    default:
        return pdf_is_array(ctx, value);
    }
}

// The key is already in the output when this runs, so each kind has to write one value; a new kind
// needs a case here as well as a check in FitsValueKind.
void WriteAnnotationValue(fz_context* ctx, JsonBuffer& json, pdf_obj* value, ValueKind kind) {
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

} // namespace kpdfr
