#include "AnnotationGrafting.h"

#include "ObjectPositions.h"

namespace kpdfr {
namespace {

template <typename Visitor> void ForEachAnnotation(fz_context* ctx, pdf_obj* annots, Visitor&& visit) {
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (pdf_is_dict(ctx, annot)) {
            visit(annot);
        }
    }
}

pdf_obj* GoToAction(fz_context* ctx, pdf_obj* annot) {
    pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
    return pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)) ? action : nullptr;
}

// An explicit destination [page /XYZ ...] names its page by reference; it becomes the page index.
void NumberDestination(fz_context* ctx, const ObjectPositions& pages, pdf_obj* destination) {
    pdf_obj* target = pdf_array_get(ctx, destination, 0);
    int pageIndex = pdf_is_indirect(ctx, target) ? FindPosition(pages, pdf_to_num(ctx, target)) : -1;
    if (pageIndex >= 0) {
        pdf_array_put_drop(ctx, destination, 0, pdf_new_int(ctx, pageIndex));
    }
}

pdf_obj* NewPageReference(fz_context* ctx, pdf_document* doc, pdf_obj* page) {
    int number = pdf_is_indirect(ctx, page) ? pdf_to_num(ctx, page) : pdf_obj_parent_num(ctx, page);
    return pdf_new_indirect(ctx, doc, number, 0);
}

// True when the numbered destination leads to a grafted page; it then names the new page.
bool ResolveDestination(fz_context* ctx, pdf_document* destination, const PageObjects& destinationPages,
                        pdf_obj* target, const GraftedPages& pages) {
    pdf_obj* page = pdf_array_get(ctx, target, 0);
    if (!pdf_is_int(ctx, page)) {
        return true;
    }
    int sourceIndex = pdf_to_int(ctx, page);
    if (sourceIndex < pages.first || sourceIndex > pages.last) {
        return false;
    }
    pdf_obj* newPage = destinationPages.pages[pages.destinationFirst + sourceIndex - pages.first];
    pdf_array_put_drop(ctx, target, 0, NewPageReference(ctx, destination, newPage));
    return true;
}

void AttachToPage(fz_context* ctx, pdf_document* destination, const PageObjects& destinationPages,
                  int pageIndex, const GraftedPages& pages) {
    pdf_obj* page = destinationPages.pages[pageIndex];
    ForEachAnnotation(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)), [&](pdf_obj* annot) {
        pdf_dict_put_drop(ctx, annot, PDF_NAME(P), NewPageReference(ctx, destination, page));
        if (pdf_is_array(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Dest))) &&
            !ResolveDestination(ctx, destination, destinationPages, pdf_dict_get(ctx, annot, PDF_NAME(Dest)),
                                pages)) {
            pdf_dict_del(ctx, annot, PDF_NAME(Dest));
        }
        pdf_obj* action = GoToAction(ctx, annot);
        if (pdf_is_array(ctx, pdf_dict_get(ctx, action, PDF_NAME(D))) &&
            !ResolveDestination(ctx, destination, destinationPages, pdf_dict_get(ctx, action, PDF_NAME(D)),
                                pages)) {
            pdf_dict_del(ctx, annot, PDF_NAME(A));
        }
    });
}

} // namespace

void DetachAnnotationsFromPages(fz_context* ctx, const PageObjects& sourcePages) {
    ObjectPositions pages;
    fz_var(pages);
    fz_try(ctx) {
        pages.entries = fz_malloc_array(ctx, sourcePages.count, ObjectPosition);
        for (; pages.count < sourcePages.count; ++pages.count) {
            pages.entries[pages.count] = {pdf_to_num(ctx, sourcePages.pages[pages.count]), pages.count};
        }
        SortByObjectNumber(pages);
        for (int pageIndex = 0; pageIndex < sourcePages.count; ++pageIndex) {
            ForEachAnnotation(ctx, pdf_dict_get(ctx, sourcePages.pages[pageIndex], PDF_NAME(Annots)),
                              [&](pdf_obj* annot) {
                                  pdf_dict_del(ctx, annot, PDF_NAME(P));
                                  pdf_obj* destination = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
                                  if (pdf_is_array(ctx, destination)) {
                                      NumberDestination(ctx, pages, destination);
                                  }
                                  pdf_obj* action = GoToAction(ctx, annot);
                                  if (pdf_is_array(ctx, pdf_dict_get(ctx, action, PDF_NAME(D)))) {
                                      NumberDestination(ctx, pages, pdf_dict_get(ctx, action, PDF_NAME(D)));
                                  }
                              });
        }
    }
    fz_always(ctx) {
        fz_free(ctx, pages.entries);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void AttachAnnotations(fz_context* ctx, pdf_graft_map* map, const PageObjects& sourcePages,
                       pdf_document* destination, const PageObjects& destinationPages,
                       const GraftedPages& pages) {
    for (int sourceIndex = pages.first; sourceIndex <= pages.last; ++sourceIndex) {
        pdf_obj* annots = pdf_dict_get(ctx, sourcePages.pages[sourceIndex], PDF_NAME(Annots));
        if (pdf_array_len(ctx, annots) > 0) {
            pdf_obj* page = destinationPages.pages[pages.destinationFirst + sourceIndex - pages.first];
            pdf_dict_put_drop(ctx, page, PDF_NAME(Annots), pdf_graft_mapped_object(ctx, map, annots));
        }
    }
    for (int sourceIndex = pages.first; sourceIndex <= pages.last; ++sourceIndex) {
        AttachToPage(ctx, destination, destinationPages, pages.destinationFirst + sourceIndex - pages.first,
                     pages);
    }
}

} // namespace kpdfr
