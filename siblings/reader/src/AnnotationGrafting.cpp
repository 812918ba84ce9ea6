/*
 * Copies a page's annotation array through the shared graft map, hangs it on the page's copy, then
 * repairs what pointed into the source document. Each copied annotation gets a /P for its new
 * page, and its link targets are rewritten from source page indices to references in the
 * destination. A target that was not taken along is removed while the annotation stays. The new
 * pages must already exist, since both steps look them up through the mapping.
 */
#include "AnnotationGrafting.h"

namespace kpdfr {
namespace {

// Entries that are not dictionaries are passed over. The visitor may change the annotation but
// should leave the array's length alone, since the walk goes by index.
template <typename Visitor> void ForEachAnnotation(fz_context* ctx, pdf_obj* annots, Visitor&& visit) {
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (pdf_is_dict(ctx, annot)) {
            visit(annot);
        }
    }
}

// The copy's destination under key of holder leads to the new page; false when it leads nowhere. An array
// that still names a page by reference was shared with another annotation and is already done.
bool FollowDestination(fz_context* ctx, const PageMapping& mapping, pdf_obj* holder, pdf_obj* key) {
    pdf_obj* destination = pdf_dict_get(ctx, holder, key);
    if (pdf_is_array(ctx, destination)) {
        pdf_obj* page = pdf_array_get(ctx, destination, 0);
        if (!pdf_is_int(ctx, page)) {
            return true;
        }
        int sourceIndex = pdf_to_int(ctx, page);
        // With pages 3 to 5 taken, index 4 becomes a reference to that page's copy, while index 2
        // or 6 has no copy to lead to.
        if (sourceIndex < mapping.first || sourceIndex > mapping.last) {
            return false;
        }
        pdf_array_put_drop(ctx, destination, 0,
                           PageReference(ctx, mapping.destination, DestinationPage(mapping, sourceIndex)));
        return true;
    }
    // Destinations in other forms than an array go through MapDestination; null means there is no
    // target, and otherwise the put takes over the reference.
    pdf_obj* mapped = MapDestination(ctx, mapping, destination);
    if (mapped == nullptr) {
        return false;
    }
    pdf_dict_put_drop(ctx, holder, key, mapped);
    return true;
}

void AttachToPage(fz_context* ctx, const PageMapping& mapping, pdf_obj* page) {
    ForEachAnnotation(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)), [&](pdf_obj* annot) {
        pdf_dict_put_drop(ctx, annot, PDF_NAME(P), PageReference(ctx, mapping.destination, page));
        if (pdf_dict_get(ctx, annot, PDF_NAME(Dest)) != nullptr &&
            !FollowDestination(ctx, mapping, annot, PDF_NAME(Dest))) {
            pdf_dict_del(ctx, annot, PDF_NAME(Dest));
        }
        // A link can carry its target in /Dest or in an action, so both are handled. The whole /A
        // goes when its target is lost, not just its /D.
        pdf_obj* action = GoToAction(ctx, annot);
        if (action != nullptr && !FollowDestination(ctx, mapping, action, PDF_NAME(D))) {
            pdf_dict_del(ctx, annot, PDF_NAME(A));
        }
    });
}

} // namespace

void AttachAnnotations(fz_context* ctx, pdf_graft_map* map, const PageObjects& sourcePages,
                       const PageMapping& mapping, int sourceIndex) {
    pdf_obj* annots = pdf_dict_get(ctx, sourcePages.pages[sourceIndex], PDF_NAME(Annots));
    if (pdf_array_len(ctx, annots) == 0) {
        return;
    }
    pdf_obj* page = DestinationPage(mapping, sourceIndex);
    // The array must be on the new page before AttachToPage, which finds the annotations there.
    // Using the same map as the page graft keeps objects already copied from being copied twice.
    pdf_dict_put_drop(ctx, page, PDF_NAME(Annots), pdf_graft_mapped_object(ctx, map, annots));
    AttachToPage(ctx, mapping, page);
}

} // namespace kpdfr
