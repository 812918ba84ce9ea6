#include "NamedDestinations.h"

#include "TreeLeaves.h"
#include "UniqueNames.h"

#include <cstring>

namespace kpdfr {
namespace {

// The key of a named destination as text: a name in /Dests, a string in the tree.
const char* KeyText(fz_context* ctx, pdf_obj* key) {
    return pdf_is_name(ctx, key)     ? pdf_to_name(ctx, key)
           : pdf_is_string(ctx, key) ? pdf_to_str_buf(ctx, key)
                                     : "";
}

void Carry(fz_context* ctx, const PageMapping& mapping, pdf_obj* names, pdf_obj* key, pdf_obj* value) {
    const char* text = KeyText(ctx, key);
    if (*text == 0 || pdf_dict_gets(ctx, mapping.keptNames, text) != nullptr ||
        pdf_is_name(ctx, pdf_resolve_indirect(ctx, value)) ||
        pdf_is_string(ctx, pdf_resolve_indirect(ctx, value))) {
        return;
    }
    pdf_obj* destination = MapDestination(ctx, mapping, value);
    if (destination == nullptr) {
        return;
    }
    char* name = nullptr;
    fz_var(name);
    fz_try(ctx) {
        name = UniqueName(ctx, names, text);
        pdf_dict_puts(ctx, names, name, destination);
        pdf_dict_puts_drop(ctx, mapping.keptNames, text, pdf_new_string(ctx, name, std::strlen(name)));
    }
    fz_always(ctx) {
        fz_free(ctx, name);
        pdf_drop_obj(ctx, destination);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace

void CarryNamedDestinations(fz_context* ctx, pdf_document* source, const PageMapping& mapping,
                            pdf_obj* names) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    for (int i = 0; i < pdf_dict_len(ctx, dests); ++i) {
        Carry(ctx, mapping, names, pdf_dict_get_key(ctx, dests, i), pdf_dict_get_val(ctx, dests, i));
    }
    VisitTreeLeaves(ctx, pdf_dict_getp(ctx, root, "Names/Dests"), PDF_NAME(Names),
                    [&](pdf_obj* key, pdf_obj* value) { Carry(ctx, mapping, names, key, value); });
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
    // The dictionary keeps its keys in byte order, which is the order of a name tree.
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
