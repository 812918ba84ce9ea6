/*
 * Adds to an annotation's JSON object where a link leads or what form field a widget shows. Links
 * are resolved from their action or destination down to a page object, which is then looked up
 * among the numbered pages. Widgets take type, flags and value from the nearest field that has
 * them, climbing /Parent, while the name is gathered from the whole chain. The JSON object must be
 * open when these functions are called, as they only add keys to it.
 */
#include "AnnotationTargets.h"

#include "DestinationMapping.h"

#include <cstring>

namespace kpdfr {
namespace {

// Field trees deeper than this are read no further up.
constexpr int kMaxFieldDepth = 32;

// The field's own entry, or the nearest ancestor's (/FT, /Ff and /V are inherited).
pdf_obj* Inherited(fz_context* ctx, pdf_obj* field, pdf_obj* key) {
    // Each level links its own entry to the one below, so the array must live as long as the
    // climb. A /Parent chain that loops back ends the search with null.
    pdf_cycle_list* up = nullptr;
    pdf_cycle_list cycles[kMaxFieldDepth];
    for (int depth = 0; depth < kMaxFieldDepth && pdf_is_dict(ctx, field); ++depth) {
        if (pdf_cycle(ctx, &cycles[depth], up, field)) {
            return nullptr;
        }
        up = &cycles[depth];
        pdf_obj* value = pdf_dict_get(ctx, field, key);
        if (value != nullptr) {
            return value;
        }
        field = pdf_dict_get(ctx, field, PDF_NAME(Parent));
    }
    return nullptr;
}

// The /T of the field and its ancestors, joined by dots from the top; empty when none has one. (No C++
// object with a destructor lives here: MuPDF errors jump through it.)
void WriteFullName(fz_context* ctx, JsonBuffer& json, pdf_obj* field) {
    // Collected from the widget upwards, so the topmost name comes last. The strings belong to
    // their PDF objects and are not freed here.
    const char* parts[kMaxFieldDepth];
    int count = 0;
    size_t length = 0;
    pdf_cycle_list* up = nullptr;
    pdf_cycle_list cycles[kMaxFieldDepth];
    for (int depth = 0; depth < kMaxFieldDepth && pdf_is_dict(ctx, field); ++depth) {
        if (pdf_cycle(ctx, &cycles[depth], up, field)) {
            break;
        }
        up = &cycles[depth];
        pdf_obj* part = pdf_dict_get(ctx, field, PDF_NAME(T));
        if (pdf_is_string(ctx, part)) {
            parts[count] = pdf_to_text_string(ctx, part);
            // The extra byte per part pays for the dots and the final zero: "address" and "street"
            // need 8 + 7 = 15 bytes, just what "address.street" and its terminator take.
            length += std::strlen(parts[count]) + 1;
            ++count;
        }
        field = pdf_dict_get(ctx, field, PDF_NAME(Parent));
    }
    if (count == 0) {
        return;
    }
    char* name = static_cast<char*>(fz_malloc(ctx, length));
    name[0] = 0;
    for (int i = count - 1; i >= 0; --i) {
        fz_strlcat(name, parts[i], length);
        if (i > 0) {
            fz_strlcat(name, ".", length);
        }
    }
    // Writing to the buffer may raise an error, so the name is freed in fz_always before the error
    // is passed on.
    fz_try(ctx) {
        json.Key("fieldName");
        json.String(name);
    }
    fz_always(ctx) {
        fz_free(ctx, name);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// Missing flags count as 0, which makes a button a checkbox and a choice field a listbox. The
// pushbutton bit is tested first and wins if both button bits are set. An unknown or missing type
// gives null, and the caller then writes no "fieldType".
const char* FieldType(fz_context* ctx, pdf_obj* widget) {
    pdf_obj* type = Inherited(ctx, widget, PDF_NAME(FT));
    int flags = pdf_to_int(ctx, Inherited(ctx, widget, PDF_NAME(Ff)));
    if (pdf_name_eq(ctx, type, PDF_NAME(Btn))) {
        return (flags & PDF_BTN_FIELD_IS_PUSHBUTTON) != 0 ? "pushbutton"
               : (flags & PDF_BTN_FIELD_IS_RADIO) != 0    ? "radiobutton"
                                                          : "checkbox";
    }
    if (pdf_name_eq(ctx, type, PDF_NAME(Tx))) {
        return "text";
    }
    if (pdf_name_eq(ctx, type, PDF_NAME(Ch))) {
        return (flags & PDF_CH_FIELD_IS_COMBO) != 0 ? "combobox" : "listbox";
    }
    return pdf_name_eq(ctx, type, PDF_NAME(Sig)) ? "signature" : nullptr;
}

void WriteValueText(fz_context* ctx, JsonBuffer& json, pdf_obj* value) {
    json.String(pdf_is_name(ctx, value) ? pdf_to_name(ctx, value) : pdf_to_text_string(ctx, value));
}

bool IsValueText(fz_context* ctx, pdf_obj* value) {
    return pdf_is_string(ctx, value) || pdf_is_name(ctx, value);
}

} // namespace

void WriteLinkTarget(fz_context* ctx, JsonBuffer& json, pdf_document* doc, pdf_obj* link,
                     const ObjectPositions& pages) {
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(URI))) {
        pdf_obj* uri = pdf_dict_get(ctx, action, PDF_NAME(URI));
        if (pdf_is_string(ctx, uri)) {
            json.Key("uri");
            json.String(pdf_to_str_buf(ctx, uri));
        }
        // A URI action settles the matter: no destination keys are written, even when its /URI is
        // not a string.
        return;
    }
    pdf_obj* destination = DestinationOf(ctx, link);
    if (pdf_is_name(ctx, destination) || pdf_is_string(ctx, destination)) {
        json.Key("destinationName");
        json.String(pdf_is_name(ctx, destination) ? pdf_to_name(ctx, destination)
                                                  : pdf_to_str_buf(ctx, destination));
        // The name is already written at this point, so it stays in the output even if the lookup
        // finds nothing; only "destinationPage" is then missing.
        destination = pdf_lookup_dest(ctx, doc, destination);
    }
    // A named destination may be a dictionary that holds the actual array under /D.
    if (pdf_is_dict(ctx, destination)) {
        destination = pdf_dict_get(ctx, destination, PDF_NAME(D));
    }
    pdf_obj* page = pdf_array_get(ctx, destination, 0);
    // Only a page given by reference can be looked up; a plain page number gives -1 and no key.
    int pageIndex = pdf_is_indirect(ctx, page) ? FindPosition(pages, pdf_to_num(ctx, page)) : -1;
    if (pageIndex >= 0) {
        json.Key("destinationPage");
        json.Integer(pageIndex);
    }
}

void WriteWidgetField(fz_context* ctx, JsonBuffer& json, pdf_obj* widget) {
    WriteFullName(ctx, json, widget);
    if (const char* type = FieldType(ctx, widget)) {
        json.Key("fieldType");
        json.String(type);
    }
    // A string or a name becomes one string, so a checkbox value /Yes is written as "Yes". Values
    // of other types, arrays aside, are left out.
    pdf_obj* value = Inherited(ctx, widget, PDF_NAME(V));
    if (IsValueText(ctx, value)) {
        json.Key("fieldValue");
        WriteValueText(ctx, json, value);
    } else if (pdf_is_array(ctx, value)) {
        json.Key("fieldValue");
        json.BeginArray();
        for (int i = 0; i < pdf_array_len(ctx, value); ++i) {
            // Elements that are neither strings nor names are skipped, so the JSON array can be
            // shorter than the PDF one.
            if (IsValueText(ctx, pdf_array_get(ctx, value, i))) {
                WriteValueText(ctx, json, pdf_array_get(ctx, value, i));
            }
        }
        json.EndArray();
    }
}

} // namespace kpdfr
