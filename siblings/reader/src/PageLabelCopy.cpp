/*
 * Rebuilds the page labels of a run of source pages for their new place in another document.
 * CarryPageLabels appends pairs of page index and label dictionary to an array that must be bound
 * to the destination; PlacePageLabels then hangs the array into the catalogue. As pairs are only
 * appended, runs have to be carried in the order of their destination pages.
 */
#include "PageLabelCopy.h"

#include "TreeLeaves.h"

#include <algorithm>
#include <climits>

namespace kpdfr {
namespace {

// The label dictionary of a range as a new one whose numbers start at start (the first page is 1); a
// null label gives decimal numbers.
pdf_obj* NewLabel(fz_context* ctx, pdf_document* doc, pdf_obj* label, int start) {
    pdf_obj* copy = pdf_new_dict(ctx, doc, 3);
    fz_try(ctx) {
        // A label without a style shows no number, only its prefix; that absence is kept and not
        // replaced by decimal.
        pdf_obj* style = label != nullptr ? pdf_dict_get(ctx, label, PDF_NAME(S)) : PDF_NAME(D);
        if (pdf_is_name(ctx, style)) {
            pdf_dict_put(ctx, copy, PDF_NAME(S), style);
        }
        pdf_obj* prefix = pdf_dict_get(ctx, label, PDF_NAME(P));
        if (pdf_is_string(ctx, prefix)) {
            pdf_dict_put_string(ctx, copy, PDF_NAME(P), pdf_to_str_buf(ctx, prefix),
                                pdf_to_str_len(ctx, prefix));
        }
        if (start != 1) {
            pdf_dict_puts_drop(ctx, copy, "St", pdf_new_int(ctx, start));
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

int FirstNumber(fz_context* ctx, pdf_obj* label) {
    // A missing entry reads as 0, so missing, zero and negative starts all become 1.
    int start = pdf_to_int(ctx, pdf_dict_gets(ctx, label, "St"));
    return start >= 1 ? start : 1;
}

// Takes over label.
void Append(fz_context* ctx, pdf_obj* labels, int pageIndex, pdf_obj* label) {
    fz_try(ctx) {
        pdf_array_push_int(ctx, labels, pageIndex);
        pdf_array_push(ctx, labels, label);
    }
    fz_always(ctx) {
        // The array holds its own reference after the push, and on an error the label is released
        // too, so callers can pass a fresh one straight in.
        pdf_drop_obj(ctx, label);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace

bool CarryPageLabels(fz_context* ctx, pdf_document* source, int first, int last, int destinationFirst,
                     pdf_obj* labels) {
    pdf_document* destination = pdf_get_bound_document(ctx, labels);
    pdf_obj* tree = pdf_dict_getp(ctx, pdf_trailer(ctx, source), "Root/PageLabels");
    // The range in effect at first: the one that starts last at or before it.
    int inEffectStart = -1;
    pdf_obj* inEffect = nullptr;
    bool any = false;
    VisitTreeLeaves(ctx, tree, PDF_NAME(Nums), [&](pdf_obj* key, pdf_obj* label) {
        int start = pdf_to_int(ctx, key);
        if (pdf_is_int(ctx, key) && pdf_is_dict(ctx, label)) {
            // Set by a range anywhere in the source, even one outside first..last.
            any = true;
            if (start <= first && start > inEffectStart) {
                inEffectStart = start;
                inEffect = label;
            }
        }
    });
    // A range that starts at index 4 with number 1 has reached 1 + 6 - 4 = 3 at first = 6; without
    // a range, index 6 gets its page number 7.
    int startNumber = inEffect != nullptr ? FirstNumber(ctx, inEffect) + first - inEffectStart : first + 1;
    // Added even for a source without labels, as the range before it in the destination would
    // otherwise run on into these pages.
    Append(ctx, labels, destinationFirst, NewLabel(ctx, destination, inEffect, startNumber));
    // The later ranges, in page order however the tree lists them.
    for (int previous = first;;) {
        // Each pass finds the smallest start above previous, up to last; of two ranges with the
        // same start the one listed first wins.
        int next = INT_MAX;
        pdf_obj* nextLabel = nullptr;
        VisitTreeLeaves(ctx, tree, PDF_NAME(Nums), [&](pdf_obj* key, pdf_obj* label) {
            int start = pdf_to_int(ctx, key);
            if (pdf_is_int(ctx, key) && pdf_is_dict(ctx, label) && start > previous && start <= last &&
                start < next) {
                next = start;
                nextLabel = label;
            }
        });
        if (nextLabel == nullptr) {
            break;
        }
        // With first 6 and destinationFirst 20, a range starting at 10 lands at 24.
        Append(ctx, labels, destinationFirst + next - first,
               NewLabel(ctx, destination, nextLabel, FirstNumber(ctx, nextLabel)));
        previous = next;
    }
    return any;
}

void PlacePageLabels(fz_context* ctx, pdf_document* doc, pdf_obj* labels, bool anyLabels) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    if (!anyLabels) {
        pdf_dict_dels(ctx, root, "PageLabels");
        return;
    }
    pdf_obj* tree = pdf_add_new_dict(ctx, doc, 1);
    pdf_dict_puts_drop(ctx, root, "PageLabels", tree);
    pdf_dict_put(ctx, tree, PDF_NAME(Nums), labels);
}

} // namespace kpdfr
