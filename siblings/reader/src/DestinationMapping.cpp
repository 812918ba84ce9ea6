/*
 * Turns a destination of a source document into one that leads to the matching page of the new
 * document. MapDestination unwraps a dictionary to its /D; an array then passes through
 * SourcePageIndex, the range check in IsTaken and DestinationPage, while a name or string goes to
 * KeptName. DestinationOf picks the value to map out of an outline item or link. What the
 * functions share is the PageMapping, whose destinationPages must already include the grafted
 * pages.
 */
#include "DestinationMapping.h"

#include "NamedDestinations.h"

namespace kpdfr {
namespace {

// The -1 of an unknown page falls below first and so counts as not taken, as does every index
// under the default range 0 to -1.
bool IsTaken(const PageMapping& mapping, int sourceIndex) {
    return sourceIndex >= mapping.first && sourceIndex <= mapping.last;
}

// The view of an explicit destination ([page /XYZ left top zoom], [page /Fit] ...) after its page: names
// and numbers, which belong to no document.
pdf_obj* NewExplicitDestination(fz_context* ctx, const PageMapping& mapping, pdf_obj* source,
                                int sourceIndex) {
    int length = pdf_array_len(ctx, source);
    pdf_obj* destination = pdf_new_array(ctx, mapping.destination, length);
    fz_try(ctx) {
        pdf_array_push_drop(ctx, destination,
                            PageReference(ctx, mapping.destination, DestinationPage(mapping, sourceIndex)));
        for (int i = 1; i < length; ++i) {
            pdf_obj* view = pdf_array_get(ctx, source, i);
            // A reference would carry an object number of the source, so it becomes null, which
            // keeps the operands after it in their places.
            bool plain = pdf_is_name(ctx, view) || pdf_is_number(ctx, view);
            pdf_array_push(ctx, destination, plain && !pdf_is_indirect(ctx, view) ? view : PDF_NULL);
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, destination);
        fz_rethrow(ctx);
    }
    return destination;
}

} // namespace

int SourcePageIndex(fz_context* ctx, const PageMapping& mapping, pdf_obj* element) {
    if (pdf_is_indirect(ctx, element)) {
        return FindPosition(mapping.sourcePages, pdf_to_num(ctx, element));
    }
    // pdf_is_int resolves references, so it has to come after the test for one.
    if (pdf_is_int(ctx, element)) {
        int index = pdf_to_int(ctx, element);
        return index >= 0 && index < mapping.sourceCount ? index : -1;
    }
    return -1;
}

pdf_obj* DestinationPage(const PageMapping& mapping, int sourceIndex) {
    // With first 3 and destinationFirst 10, source page 5 is at 12. The index is not checked here,
    // so callers ask IsTaken before.
    return mapping.destinationPages.pages[mapping.destinationFirst + sourceIndex - mapping.first];
}

pdf_obj* PageReference(fz_context* ctx, pdf_document* doc, pdf_obj* page) {
    // A resolved page no longer is a reference, but still knows the number of the object that
    // holds it.
    int number = pdf_is_indirect(ctx, page) ? pdf_to_num(ctx, page) : pdf_obj_parent_num(ctx, page);
    return pdf_new_indirect(ctx, doc, number, 0);
}

pdf_obj* MapDestination(fz_context* ctx, const PageMapping& mapping, pdf_obj* destination) {
    if (pdf_is_dict(ctx, destination)) {
        destination = pdf_dict_get(ctx, destination, PDF_NAME(D));
    }
    if (pdf_is_array(ctx, destination)) {
        int sourceIndex = SourcePageIndex(ctx, mapping, pdf_array_get(ctx, destination, 0));
        return IsTaken(mapping, sourceIndex) ? NewExplicitDestination(ctx, mapping, destination, sourceIndex)
                                             : nullptr;
    }
    const char* name = pdf_is_name(ctx, destination)     ? pdf_to_name(ctx, destination)
                       : pdf_is_string(ctx, destination) ? pdf_to_str_buf(ctx, destination)
                                                         : nullptr;
    pdf_obj* kept = name != nullptr && *name != 0 ? KeptName(ctx, mapping, name) : nullptr;
    // Keeping the name gives the caller a reference to drop, just as the array branch does.
    return kept != nullptr ? pdf_keep_obj(ctx, kept) : nullptr;
}

pdf_obj* GoToAction(fz_context* ctx, pdf_obj* dict) {
    pdf_obj* action = pdf_dict_get(ctx, dict, PDF_NAME(A));
    return pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)) ? action : nullptr;
}

pdf_obj* DestinationOf(fz_context* ctx, pdf_obj* dict) {
    pdf_obj* destination = pdf_dict_get(ctx, dict, PDF_NAME(Dest));
    return destination != nullptr ? destination : pdf_dict_get(ctx, GoToAction(ctx, dict), PDF_NAME(D));
}

} // namespace kpdfr
