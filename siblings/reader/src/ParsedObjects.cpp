/*
 * Frees the memory of a parsed object by clearing its cross-reference entry, once several tests
 * have passed.
 */
#include "ParsedObjects.h"

namespace kpdfr {

void ReleaseParsed(fz_context* ctx, pdf_document* doc, pdf_obj* reference) {
    if (!pdf_is_indirect(ctx, reference) || doc->num_incremental_sections != 0) {
        return;
    }
    int num = pdf_to_num(ctx, reference);
    if (num <= 0 || num >= pdf_xref_len(ctx, doc)) {
        return;
    }
    pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, num);
    bool fromFile = entry != nullptr && (entry->type == 'n' || entry->type == 'o');
    // A stream buffer in the entry holds data beyond the parsed object, and a count above 1 means
    // somebody still uses it.
    if (fromFile && entry->obj != nullptr && entry->stm_buf == nullptr &&
        pdf_obj_refs(ctx, entry->obj) == 1) {
        pdf_drop_obj(ctx, entry->obj);
        entry->obj = nullptr;
    }
}

} // namespace kpdfr
