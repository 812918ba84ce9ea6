// The entries of name trees (/Names [key value ...]) and number trees (/Nums), as a document holds them.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// Trees deeper than this are read down to it.
constexpr int kMaxTreeLeafDepth = 32;

// Calls visit(key, value) for every pair in the leaves of the tree under node, leafKey being
// PDF_NAME(Names) or PDF_NAME(Nums), in the order the tree lists them; a node that is its own ancestor
// is not read again. Raises MuPDF errors; call inside fz_try.
template <typename Visitor>
void VisitTreeLeaves(fz_context* ctx, pdf_obj* node, pdf_obj* leafKey, Visitor&& visit,
                     pdf_cycle_list* up = nullptr, int depth = 0) {
    pdf_cycle_list cycle;
    if (!pdf_is_dict(ctx, node) || depth > kMaxTreeLeafDepth || pdf_cycle(ctx, &cycle, up, node)) {
        return;
    }
    pdf_obj* leaves = pdf_dict_get(ctx, node, leafKey);
    for (int i = 0; i + 1 < pdf_array_len(ctx, leaves); i += 2) {
        visit(pdf_array_get(ctx, leaves, i), pdf_array_get(ctx, leaves, i + 1));
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
        VisitTreeLeaves(ctx, pdf_array_get(ctx, kids, i), leafKey, visit, &cycle, depth + 1);
    }
}

} // namespace kpdfr
