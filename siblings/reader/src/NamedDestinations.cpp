#include "NamedDestinations.h"

#include "UniqueNames.h"

#include <cstring>

namespace kpdfr {
namespace {

// The source's destination of that name, from /Dests or the name tree (as MuPDF's own links find it).
pdf_obj* SourceDestination(fz_context* ctx, pdf_document* source, const char* name) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Root));
    pdf_obj* found = pdf_dict_gets(ctx, pdf_dict_get(ctx, root, PDF_NAME(Dests)), name);
    if (found != nullptr || !pdf_is_dict(ctx, pdf_dict_getp(ctx, root, "Names/Dests"))) {
        return found;
    }
    pdf_obj* needle = pdf_new_string(ctx, name, std::strlen(name));
    fz_try(ctx) {
        found = pdf_lookup_name(ctx, source, PDF_NAME(Dests), needle);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, needle);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return found;
}

// Carries the destination of that name when its page was taken; what it became (a string, or false for
// nothing) is recorded in mapping.keptNames and returned.
pdf_obj* Carry(fz_context* ctx, const PageMapping& mapping, const char* text) {
    pdf_obj* value = pdf_resolve_indirect(ctx, SourceDestination(ctx, mapping.source, text));
    bool named = pdf_is_name(ctx, value) || pdf_is_string(ctx, value);
    pdf_obj* destination = value != nullptr && !named ? MapDestination(ctx, mapping, value) : nullptr;
    if (destination == nullptr) {
        pdf_dict_puts(ctx, mapping.keptNames, text, PDF_FALSE);
        return PDF_FALSE;
    }
    char* name = nullptr;
    fz_var(name);
    fz_try(ctx) {
        name = UniqueName(ctx, mapping.names, text);
        pdf_dict_puts(ctx, mapping.names, name, destination);
        pdf_dict_puts_drop(ctx, mapping.keptNames, text, pdf_new_string(ctx, name, std::strlen(name)));
    }
    fz_always(ctx) {
        fz_free(ctx, name);
        pdf_drop_obj(ctx, destination);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return pdf_dict_gets(ctx, mapping.keptNames, text);
}

} // namespace

pdf_obj* KeptName(fz_context* ctx, const PageMapping& mapping, const char* name) {
    pdf_obj* kept = pdf_dict_gets(ctx, mapping.keptNames, name);
    if (kept == nullptr) {
        kept = Carry(ctx, mapping, name);
    }
    return pdf_is_string(ctx, kept) ? kept : nullptr;
}

void PlaceNamedDestinations(fz_context* ctx, pdf_document* doc, pdf_obj* names) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* tree = pdf_dict_get(ctx, root, PDF_NAME(Names));
    if (pdf_dict_len(ctx, names) == 0) {
        if (pdf_is_dict(ctx, tree)) {
            pdf_dict_del(ctx, tree, PDF_NAME(Dests));
        }
        return;
    }
    if (!pdf_is_dict(ctx, tree)) {
        tree = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
    }
    // Keys in byte order are the order of a name tree. (MuPDF keeps a dictionary sorted only once it has
    // grown large.)
    pdf_sort_dict(ctx, names);
    pdf_obj* leaves = pdf_new_array(ctx, doc, 2 * pdf_dict_len(ctx, names));
    fz_try(ctx) {
        for (int i = 0; i < pdf_dict_len(ctx, names); ++i) {
            const char* name = pdf_to_name(ctx, pdf_dict_get_key(ctx, names, i));
            pdf_array_push_drop(ctx, leaves, pdf_new_string(ctx, name, std::strlen(name)));
            pdf_array_push(ctx, leaves, pdf_dict_get_val(ctx, names, i));
        }
        pdf_obj* node = pdf_add_new_dict(ctx, doc, 1);
        pdf_dict_put(ctx, node, PDF_NAME(Names), leaves);
        pdf_dict_put_drop(ctx, tree, PDF_NAME(Dests), node);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, leaves);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace kpdfr
