/*
 * Builds a new page object in the destination from the entries that decide how a source page
 * looks, and links it in as the last page. Values are grafted through the caller's map; the page
 * then goes straight into the root's Kids when the tree is flat, or through pdf_insert_page
 * otherwise.
 */
#include "PageGrafting.h"

namespace kpdfr {
namespace {

// Where a page appended goes: the root node when the pages are its kids (a tree of one node), else null.
pdf_obj* FlatRoot(fz_context* ctx, pdf_document* doc) {
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
    pdf_obj* kids = pdf_dict_get(ctx, root, PDF_NAME(Kids));
    // A kid that is itself a node with several pages makes Count larger than the Kids array, so
    // the tree does not pass as flat.
    bool flat = pdf_is_indirect(ctx, root) && pdf_is_array(ctx, kids) &&
                pdf_array_len(ctx, kids) == pdf_dict_get_int(ctx, root, PDF_NAME(Count));
    return flat ? root : nullptr;
}

void Append(fz_context* ctx, pdf_obj* root, pdf_obj* reference) {
    pdf_obj* kids = pdf_dict_get(ctx, root, PDF_NAME(Kids));
    pdf_array_push(ctx, kids, reference);
    pdf_dict_put(ctx, reference, PDF_NAME(Parent), root);
    // The array length is the page count only because FlatRoot found each kid to be one page.
    pdf_dict_put_int(ctx, root, PDF_NAME(Count), pdf_array_len(ctx, kids));
}

} // namespace

void GraftPageAtEnd(fz_context* ctx, pdf_graft_map* map, pdf_document* destination, pdf_obj* page) {
    static pdf_obj* const kCopied[] = {PDF_NAME(Contents), PDF_NAME(Resources), PDF_NAME(MediaBox),
                                       PDF_NAME(CropBox),  PDF_NAME(BleedBox),  PDF_NAME(TrimBox),
                                       PDF_NAME(ArtBox),   PDF_NAME(Rotate),    PDF_NAME(UserUnit)};
    pdf_obj* copy = pdf_new_dict(ctx, destination, 4);
    pdf_obj* reference = nullptr;
    fz_var(reference);
    fz_try(ctx) {
        pdf_dict_put(ctx, copy, PDF_NAME(Type), PDF_NAME(Page));
        for (pdf_obj* key : kCopied) {
            // Resources, MediaBox, CropBox and Rotate may stand on a parent node, which is not
            // copied, so inherited values are written into the page itself.
            pdf_obj* value = pdf_dict_get_inheritable(ctx, page, key);
            if (value != nullptr) {
                pdf_dict_put_drop(ctx, copy, key, pdf_graft_mapped_object(ctx, map, value));
            }
        }
        reference = pdf_add_object(ctx, destination, copy);
        pdf_obj* root = FlatRoot(ctx, destination);
        if (root != nullptr) {
            Append(ctx, root, reference);
        } else {
            pdf_insert_page(ctx, destination, -1, reference);
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, copy);
        pdf_drop_obj(ctx, reference);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace kpdfr
