#include "PageObjects.h"

namespace kpdfr {
namespace {

// Deeper trees are left to the lookups, which do not recurse.
constexpr int kMaxWalkDepth = 64;

// The test MuPDF's page lookup makes to tell an inner node from a page.
bool IsInnerNode(fz_context* ctx, pdf_obj* kid) {
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    if (type != nullptr) {
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    }
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) != nullptr &&
           pdf_dict_get(ctx, kid, PDF_NAME(MediaBox)) == nullptr;
}

// Appends the pages under node in order. False when the walk cannot stand in for the lookups: a
// cycle, a node deeper than the limit, an inner node whose /Count is not the number of pages under
// it, or more pages than wanted.
bool WalkPages(fz_context* ctx, pdf_obj* node, pdf_cycle_list* up, int depth, int wanted, PageObjects& out) {
    pdf_cycle_list cycle;
    if (depth > kMaxWalkDepth || pdf_cycle(ctx, &cycle, up, node)) {
        return false;
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    int length = pdf_array_len(ctx, kids);
    for (int i = 0; i < length; ++i) {
        pdf_obj* kid = pdf_array_get(ctx, kids, i);
        if (IsInnerNode(ctx, kid)) {
            int before = out.count;
            if (!WalkPages(ctx, kid, &cycle, depth + 1, wanted, out) ||
                out.count - before != pdf_dict_get_int(ctx, kid, PDF_NAME(Count))) {
                return false;
            }
        } else if (out.count == wanted) {
            return false;
        } else {
            out.pages[out.count++] = kid;
        }
    }
    return true;
}

} // namespace

void FindPageObjects(fz_context* ctx, pdf_document* doc, int count, PageObjects& out) {
    out.count = 0;
    if (count <= 0) {
        return;
    }
    out.pages = fz_malloc_array(ctx, count, pdf_obj*);
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
    if (pdf_dict_get_int(ctx, root, PDF_NAME(Count)) == count &&
        WalkPages(ctx, root, nullptr, 0, count, out) && out.count == count) {
        return;
    }
    for (out.count = 0; out.count < count; ++out.count) {
        out.pages[out.count] = pdf_lookup_page_obj(ctx, doc, out.count);
    }
}

void NumberPages(fz_context* ctx, const PageObjects& pages, ObjectPositions& out) {
    out.entries = fz_malloc_array(ctx, pages.count > 0 ? pages.count : 1, ObjectPosition);
    for (out.count = 0; out.count < pages.count; ++out.count) {
        out.entries[out.count] = {pdf_to_num(ctx, pages.pages[out.count]), out.count};
    }
    SortByObjectNumber(out);
}

} // namespace kpdfr
