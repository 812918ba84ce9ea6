/*
 * Carries what belongs to a whole document, such as its /Info, some catalog entries, embedded
 * files and open action, from a source into the destination. PrepareDocumentEntries readies the
 * source objects, and AdoptDocumentEntries then copies them through the graft map. Both walk the
 * same entries, so one added outside kCatalogKeys has to be added to both. The page mapping must
 * be complete before adopting, since an open action may name a page.
 */
#include "DocumentEntries.h"

namespace kpdfr {
namespace {

// Catalog entries taken as they are.
const char* const kCatalogKeys[] = {"Metadata", "Lang", "ViewerPreferences", "PageMode", "PageLayout"};

pdf_obj* RootOf(fz_context* ctx, pdf_document* doc) {
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
}

// The open action as one of the destination: a destination array or GoTo mapped to the new pages, any
// other action as it is. Null when it leads to a page left behind.
pdf_obj* MapOpenAction(fz_context* ctx, const PageMapping& mapping, pdf_graft_map* map, pdf_obj* action) {
    // Anything but a dictionary is a destination itself, either an array or a name.
    if (!pdf_is_dict(ctx, action)) {
        return MapDestination(ctx, mapping, action);
    }
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))) {
        return pdf_graft_mapped_object(ctx, map, action);
    }
    pdf_obj* destination = MapDestination(ctx, mapping, pdf_dict_get(ctx, action, PDF_NAME(D)));
    if (destination == nullptr) {
        return nullptr;
    }
    pdf_obj* goTo = nullptr;
    fz_try(ctx) {
        goTo = pdf_new_dict(ctx, mapping.destination, 2);
        pdf_dict_put(ctx, goTo, PDF_NAME(S), PDF_NAME(GoTo));
        pdf_dict_put(ctx, goTo, PDF_NAME(D), destination);
    }
    fz_always(ctx) {
        // The dictionary holds its own reference to the destination, so this one is released on
        // success and failure alike.
        pdf_drop_obj(ctx, destination);
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, goTo);
        fz_rethrow(ctx);
    }
    return goTo;
}

} // namespace

void PrepareDocumentEntries(fz_context* ctx, pdf_document* source, long long fileSize, GraftWalk& walk) {
    pdf_obj* root = RootOf(ctx, source);
    PrepareForGraft(ctx, source, pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Info)), fileSize, walk);
    for (const char* key : kCatalogKeys) {
        PrepareForGraft(ctx, source, pdf_dict_gets(ctx, root, key), fileSize, walk);
    }
    PrepareForGraft(ctx, source, pdf_dict_getp(ctx, root, "Names/EmbeddedFiles"), fileSize, walk);
    pdf_obj* action = pdf_dict_gets(ctx, root, "OpenAction");
    // An array or name is left out because MapDestination builds it anew instead of grafting it.
    if (pdf_is_dict(ctx, action)) {
        PrepareForGraft(ctx, source, action, fileSize, walk);
    }
}

void AdoptDocumentEntries(fz_context* ctx, pdf_document* source, const PageMapping& mapping,
                          pdf_graft_map* map) {
    pdf_document* destination = mapping.destination;
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Info));
    if (pdf_is_dict(ctx, info)) {
        // The put takes over the new reference, so nothing is left to drop here.
        pdf_dict_put_drop(ctx, pdf_trailer(ctx, destination), PDF_NAME(Info),
                          pdf_graft_mapped_object(ctx, map, info));
    }
    pdf_obj* sourceRoot = RootOf(ctx, source);
    pdf_obj* root = RootOf(ctx, destination);
    for (const char* key : kCatalogKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, sourceRoot, key);
        // A key the source lacks leaves the destination's catalog as it was.
        if (value != nullptr) {
            pdf_dict_puts_drop(ctx, root, key, pdf_graft_mapped_object(ctx, map, value));
        }
    }
    pdf_obj* files = pdf_dict_getp(ctx, sourceRoot, "Names/EmbeddedFiles");
    if (pdf_is_dict(ctx, files)) {
        pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
        // An existing /Names is reused so that its other name trees survive; only /EmbeddedFiles
        // is replaced.
        if (!pdf_is_dict(ctx, names)) {
            names = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 2);
        }
        pdf_dict_put_drop(ctx, names, PDF_NAME(EmbeddedFiles), pdf_graft_mapped_object(ctx, map, files));
    }
    pdf_obj* action = pdf_dict_gets(ctx, sourceRoot, "OpenAction");
    pdf_obj* opening = action != nullptr ? MapOpenAction(ctx, mapping, map, action) : nullptr;
    // When the action leads to a page that was not taken, no /OpenAction is written, and the rest
    // of the entries still stand.
    if (opening != nullptr) {
        pdf_dict_puts_drop(ctx, root, "OpenAction", opening);
    }
}

} // namespace kpdfr
