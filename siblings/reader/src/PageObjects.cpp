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

// What a walk of the tree has found: the pages first..last, at out.pages[index], and the index of
// the next page under the node walked.
struct RangeWalk {
    int first;
    int last;
    int next;
    PageObjects& out;
};

// Records the pages under node that fall in the range, in order; a kid whose pages all come before the
// range is passed over by its /Count, as MuPDF's page lookup passes it, and nothing after the range is
// read. False when the walk cannot stand in for the lookups: a cycle, a node deeper than the limit, an
// inner node walked whole whose /Count is not the number of pages under it, or more pages than the
// document counts.
bool WalkPages(fz_context* ctx, pdf_obj* node, pdf_cycle_list* up, int depth, RangeWalk& walk) {
    pdf_cycle_list cycle;
    if (depth > kMaxWalkDepth || pdf_cycle(ctx, &cycle, up, node)) {
        return false;
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    int length = pdf_array_len(ctx, kids);
    for (int i = 0; i < length && walk.next <= walk.last; ++i) {
        pdf_obj* kid = pdf_array_get(ctx, kids, i);
        if (IsInnerNode(ctx, kid)) {
            int count = pdf_dict_get_int(ctx, kid, PDF_NAME(Count));
            int before = walk.next;
            if (count > 0 && before + count <= walk.first) {
                walk.next += count;
            } else if (!WalkPages(ctx, kid, &cycle, depth + 1, walk) ||
                       (walk.next <= walk.last && walk.next - before != count)) {
                return false;
            }
        } else if (walk.next == walk.out.count) {
            return false;
        } else {
            if (walk.next >= walk.first) {
                walk.out.pages[walk.next] = kid;
            }
            ++walk.next;
        }
    }
    return true;
}

} // namespace

void FindPageRange(fz_context* ctx, pdf_document* doc, int count, int first, int last, PageObjects& out) {
    out.count = 0;
    if (count <= 0) {
        return;
    }
    out.pages = static_cast<pdf_obj**>(fz_calloc(ctx, static_cast<size_t>(count), sizeof(pdf_obj*)));
    out.count = count;
    first = first < 0 ? 0 : first;
    last = last >= count ? count - 1 : last;
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
    RangeWalk walk{first, last, 0, out};
    if (pdf_dict_get_int(ctx, root, PDF_NAME(Count)) == count && WalkPages(ctx, root, nullptr, 0, walk) &&
        walk.next > last) {
        return;
    }
    for (int page = first; page <= last; ++page) {
        out.pages[page] = pdf_lookup_page_obj(ctx, doc, page);
    }
}

void FindPageObjects(fz_context* ctx, pdf_document* doc, int count, PageObjects& out) {
    FindPageRange(ctx, doc, count, 0, count - 1, out);
}

void NumberPages(fz_context* ctx, const PageObjects& pages, ObjectPositions& out) {
    out.entries = fz_malloc_array(ctx, pages.count > 0 ? pages.count : 1, ObjectPosition);
    out.count = 0;
    for (int page = 0; page < pages.count; ++page) {
        if (pages.pages[page] != nullptr) {
            out.entries[out.count++] = {pdf_to_num(ctx, pages.pages[page]), page};
        }
    }
    SortByObjectNumber(out);
}

} // namespace kpdfr
