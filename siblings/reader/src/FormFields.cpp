/*
 * Moves form fields from a source to a destination in two phases around the grafting of the pages.
 * PrepareFormFields marks the annotations of the taken pages, prunes the source's field tree
 * against those marks, filters the calculation order and renames clashing fields. AdoptFormFields
 * then grafts the surviving fields, resources and order into the destination's form. FieldFilter
 * carries the marks between the steps of the first phase, and the graft map ties the second phase
 * to the pages already copied.
 */
#include "FormFields.h"

#include "UniqueNames.h"

#include <initializer_list>

namespace kpdfr {
namespace {

// Deeper field trees are cut there.
constexpr int kMaxFieldDepth = 32;

// Both arrays hold objectCount bytes and start zeroed. In visited, 0 means not met, 1 met and 2
// kept; a field that stays at 1 was rejected or is still being worked on.
struct FieldFilter {
    unsigned char* onTakenPage; // by object number: annotations of the taken pages
    unsigned char* visited;     // fields seen, and with 2 those kept
    int objectCount;
    bool everyPage;
};

// Gives 0 for a direct object or a number outside the arrays, so callers can index with any other
// result. Object 0 is never a real object in a PDF, which leaves 0 free for this.
int ObjectNumber(fz_context* ctx, const FieldFilter& filter, pdf_obj* obj) {
    int num = pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : 0;
    return num > 0 && num < filter.objectCount ? num : 0;
}

// Whether the field has a widget on a taken page (every field has when every page is taken); drops the
// kids that do not from its /Kids. A field met a second time is not kept twice.
bool KeepField(fz_context* ctx, FieldFilter& filter, pdf_obj* field, int depth) {
    int num = ObjectNumber(ctx, filter, field);
    if (!pdf_is_dict(ctx, field) || (num != 0 && filter.visited[num] != 0)) {
        return false;
    }
    if (num != 0) {
        // Marked before the kids are visited, so a /Kids that leads back to this field ends the
        // recursion instead of repeating it.
        filter.visited[num] = 1;
    }
    bool widget = pdf_name_eq(ctx, pdf_dict_get(ctx, field, PDF_NAME(Subtype)), PDF_NAME(Widget));
    // A direct widget has no number to look up, so unless every page is taken it can only be kept
    // through its kids.
    bool kept = filter.everyPage || (widget && num != 0 && filter.onTakenPage[num] != 0);
    pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
    int kidCount = pdf_array_len(ctx, kids);
    if (kidCount > 0 && depth < kMaxFieldDepth) {
        pdf_obj* keptKids = pdf_new_array(ctx, pdf_get_bound_document(ctx, field), kidCount);
        // kept changes inside fz_try, so without fz_var its value could be lost when an error
        // jumps out.
        fz_var(kept);
        fz_try(ctx) {
            for (int i = 0; i < kidCount; ++i) {
                pdf_obj* kid = pdf_array_get(ctx, kids, i);
                if (KeepField(ctx, filter, kid, depth + 1)) {
                    pdf_array_push(ctx, keptKids, kid);
                }
            }
            // /Kids is replaced only when something was dropped. With three kids whose widgets are
            // on pages 0, 1 and 5 and pages 0 to 1 taken, two remain, and 2 != 3 writes the
            // shorter array.
            if (pdf_array_len(ctx, keptKids) != kidCount) {
                pdf_dict_put(ctx, field, PDF_NAME(Kids), keptKids);
            }
            // A parent without a widget of its own stays as long as one kid does.
            kept = kept || pdf_array_len(ctx, keptKids) > 0;
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, keptKids);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    }
    if (kept && num != 0) {
        // FilterCalculationOrder relies on this 2, so it must run after the whole tree was walked.
        filter.visited[num] = 2;
    }
    return kept;
}

void MarkTakenAnnotations(fz_context* ctx, FieldFilter& filter, const PageObjects& pages, int first,
                          int last) {
    for (int page = first; page <= last; ++page) {
        // A page without /Annots gives a null array of length 0, and the inner loop does nothing.
        pdf_obj* annots = pdf_dict_get(ctx, pages.pages[page], PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            int num = ObjectNumber(ctx, filter, pdf_array_get(ctx, annots, i));
            if (num != 0) {
                filter.onTakenPage[num] = 1;
            }
        }
    }
}

// The names of the destination's top-level fields, as the keys of a new dictionary.
pdf_obj* TakenNames(fz_context* ctx, pdf_document* destination) {
    pdf_obj* fields = pdf_dict_get(ctx, FormOf(ctx, destination), PDF_NAME(Fields));
    // The values are mere placeholders, as only the keys are looked up. The caller drops the
    // dictionary.
    pdf_obj* taken = pdf_new_dict(ctx, destination, pdf_array_len(ctx, fields));
    fz_try(ctx) {
        for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
            const char* name = pdf_dict_get_text_string(ctx, pdf_array_get(ctx, fields, i), PDF_NAME(T));
            if (*name != 0) {
                pdf_dict_puts(ctx, taken, name, PDF_TRUE);
            }
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, taken);
        fz_rethrow(ctx);
    }
    return taken;
}

// A field whose name is taken is renamed; its new name is taken from then on.
void RenameIfTaken(fz_context* ctx, pdf_obj* field, pdf_obj* taken) {
    const char* name = pdf_dict_get_text_string(ctx, field, PDF_NAME(T));
    if (*name == 0) {
        return;
    }
    // taken also grows with the source's own fields, so two kept top-level fields sharing a name
    // are told apart as well.
    char* unique = UniqueName(ctx, taken, name);
    fz_try(ctx) {
        if (pdf_dict_gets(ctx, taken, name) != nullptr) {
            // name belongs to the old /T string, which this replaces; only unique is used
            // afterwards.
            pdf_dict_put_text_string(ctx, field, PDF_NAME(T), unique);
        }
        pdf_dict_puts(ctx, taken, unique, PDF_TRUE);
    }
    fz_always(ctx) {
        fz_free(ctx, unique);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// The calculation order keeps the fields that stay.
void FilterCalculationOrder(fz_context* ctx, const FieldFilter& filter, pdf_obj* form) {
    pdf_obj* order = pdf_dict_gets(ctx, form, "CO");
    if (!pdf_is_array(ctx, order)) {
        return;
    }
    pdf_obj* kept = pdf_new_array(ctx, pdf_get_bound_document(ctx, form), pdf_array_len(ctx, order));
    fz_try(ctx) {
        for (int i = 0; i < pdf_array_len(ctx, order); ++i) {
            int num = ObjectNumber(ctx, filter, pdf_array_get(ctx, order, i));
            // Entries that are direct objects or were not kept fall out; the others keep their
            // relative order.
            if (num != 0 && filter.visited[num] == 2) {
                pdf_array_push(ctx, kept, pdf_array_get(ctx, order, i));
            }
        }
        pdf_dict_puts(ctx, form, "CO", kept);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, kept);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// The source's default resources that the destination's lack, by category and name.
void AddResources(fz_context* ctx, pdf_graft_map* map, pdf_obj* form, pdf_obj* sourceResources) {
    pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(DR));
    if (!pdf_is_dict(ctx, resources)) {
        if (pdf_is_dict(ctx, sourceResources)) {
            // The grafted object comes with a reference of its own, which the _drop variant hands
            // to the dictionary.
            pdf_dict_put_drop(ctx, form, PDF_NAME(DR), pdf_graft_mapped_object(ctx, map, sourceResources));
        }
        return;
    }
    for (int i = 0; i < pdf_dict_len(ctx, sourceResources); ++i) {
        pdf_obj* category = pdf_dict_get_key(ctx, sourceResources, i);
        pdf_obj* entries = pdf_dict_get_val(ctx, sourceResources, i);
        pdf_obj* known = pdf_dict_get(ctx, resources, category);
        if (known == nullptr) {
            pdf_dict_put_drop(ctx, resources, category, pdf_graft_mapped_object(ctx, map, entries));
            continue;
        }
        for (int j = 0; pdf_is_dict(ctx, known) && j < pdf_dict_len(ctx, entries); ++j) {
            pdf_obj* name = pdf_dict_get_key(ctx, entries, j);
            // On a shared name the destination's entry wins: if both have a font F1, the source's
            // F1 is not added.
            if (pdf_dict_get(ctx, known, name) == nullptr) {
                pdf_dict_put_drop(ctx, known, name,
                                  pdf_graft_mapped_object(ctx, map, pdf_dict_get_val(ctx, entries, j)));
            }
        }
    }
}

pdf_obj* MakeForm(fz_context* ctx, pdf_document* destination, pdf_graft_map* map, pdf_obj* sourceForm) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, destination), PDF_NAME(Root));
    pdf_obj* form = pdf_add_new_dict(ctx, destination, 6);
    // The root now owns the form; the pointer stays usable because the root holds it.
    pdf_dict_put_drop(ctx, root, PDF_NAME(AcroForm), form);
    pdf_dict_put_array(ctx, form, PDF_NAME(Fields), 8);
    // /DR and /CO are left out here, as AdoptFormFields adds them for new and existing forms
    // alike.
    for (const char* key : {"DA", "Q", "NeedAppearances", "SigFlags"}) {
        pdf_obj* value = pdf_dict_gets(ctx, sourceForm, key);
        if (value != nullptr) {
            pdf_dict_puts_drop(ctx, form, key, pdf_graft_mapped_object(ctx, map, value));
        }
    }
    return form;
}

} // namespace

pdf_obj* FormOf(fz_context* ctx, pdf_document* doc) {
    // A missing /Root or /AcroForm passes through as null, since MuPDF's dictionary lookups accept
    // null.
    return pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm));
}

pdf_obj* PrepareFormFields(fz_context* ctx, pdf_document* source, const PageObjects& sourcePages, int first,
                           int last, pdf_document* destination) {
    pdf_obj* form = FormOf(ctx, source);
    pdf_obj* fields = pdf_dict_get(ctx, form, PDF_NAME(Fields));
    int count = pdf_array_len(ctx, fields);
    if (count == 0) {
        return nullptr;
    }
    // With 10 pages, only first 0 and last 9 set everyPage.
    FieldFilter filter{nullptr, nullptr, pdf_xref_len(ctx, source),
                       first == 0 && last == sourcePages.count - 1};
    pdf_obj* kept = nullptr;
    pdf_obj* taken = nullptr;
    fz_var(filter);
    fz_var(kept);
    fz_var(taken);
    fz_try(ctx) {
        filter.onTakenPage =
            static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(filter.objectCount), 1));
        filter.visited =
            static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(filter.objectCount), 1));
        MarkTakenAnnotations(ctx, filter, sourcePages, first, last);
        kept = pdf_new_array(ctx, source, count);
        for (int i = 0; i < count; ++i) {
            pdf_obj* field = pdf_array_get(ctx, fields, i);
            if (KeepField(ctx, filter, field, 0)) {
                pdf_array_push(ctx, kept, field);
            }
        }
        // Needs the final marks of every top-level field, hence after the loop above.
        FilterCalculationOrder(ctx, filter, form);
        taken = TakenNames(ctx, destination);
        // Only kept fields are renamed, so a dropped one does not use up a name.
        for (int i = 0; i < pdf_array_len(ctx, kept); ++i) {
            RenameIfTaken(ctx, pdf_array_get(ctx, kept, i), taken);
        }
    }
    fz_always(ctx) {
        fz_free(ctx, filter.onTakenPage);
        fz_free(ctx, filter.visited);
        pdf_drop_obj(ctx, taken);
    }
    fz_catch(ctx) {
        // On success kept goes to the caller, so it is dropped only here and when empty.
        pdf_drop_obj(ctx, kept);
        fz_rethrow(ctx);
    }
    if (pdf_array_len(ctx, kept) == 0) {
        pdf_drop_obj(ctx, kept);
        return nullptr;
    }
    return kept;
}

void AdoptFormFields(fz_context* ctx, pdf_document* destination, pdf_graft_map* map, pdf_document* source,
                     pdf_obj* fields) {
    if (fields == nullptr) {
        return;
    }
    pdf_obj* sourceForm = FormOf(ctx, source);
    pdf_obj* form = FormOf(ctx, destination);
    if (form == nullptr) {
        form = MakeForm(ctx, destination, map, sourceForm);
    }
    AddResources(ctx, map, form, pdf_dict_get(ctx, sourceForm, PDF_NAME(DR)));
    pdf_obj* known = pdf_dict_get(ctx, form, PDF_NAME(Fields));
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
        // The map already knows objects copied with the pages, so a field that is also a widget
        // leads to that same copy, not to a second one.
        pdf_array_push_drop(ctx, known, pdf_graft_mapped_object(ctx, map, pdf_array_get(ctx, fields, i)));
    }
    pdf_obj* order = pdf_dict_gets(ctx, sourceForm, "CO");
    if (pdf_array_len(ctx, order) > 0) {
        pdf_obj* destinationOrder = pdf_dict_gets(ctx, form, "CO");
        if (!pdf_is_array(ctx, destinationOrder)) {
            destinationOrder = pdf_new_array(ctx, destination, pdf_array_len(ctx, order));
            pdf_dict_puts_drop(ctx, form, "CO", destinationOrder);
        }
        // Appended after the destination's own entries: 2 there and 3 from the source give 5, with
        // the source's calculated last.
        for (int i = 0; i < pdf_array_len(ctx, order); ++i) {
            pdf_array_push_drop(ctx, destinationOrder,
                                pdf_graft_mapped_object(ctx, map, pdf_array_get(ctx, order, i)));
        }
    }
}

} // namespace kpdfr
