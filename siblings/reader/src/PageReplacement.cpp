/*
 * Repaints pages of one PDF with the contents of pages from another. ReplacePageContents checks
 * the page pairs and runs ReplacePage on them with one shared graft map, so resources that several
 * source pages have in common are copied once. ReplacePage turns the source page into a form,
 * writes a short stream that paints it, and only then swaps the target page's resources and
 * contents. The helpers hand their results to the caller, who must drop them, and pass MuPDF
 * errors up; the entry point turns those into a code.
 */
#include "PageReplacement.h"

#include "ReaderCodes.h"

#include <string>

namespace kpdfr {
namespace {

// The decoded contents of a page, its streams joined by newlines.
fz_buffer* PageContents(fz_context* ctx, pdf_obj* page) {
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    fz_buffer* joined = fz_new_buffer(ctx, 1024);
    fz_try(ctx) {
        // Contents may be one stream or an array of them. A page without contents also makes one
        // round, fails the stream test below and yields an empty buffer.
        const int count = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
        for (int i = 0; i < count; ++i) {
            pdf_obj* stream = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
            if (!pdf_is_stream(ctx, stream))
                continue;
            fz_buffer* part = pdf_load_stream(ctx, stream);
            fz_append_buffer(ctx, joined, part);
            fz_drop_buffer(ctx, part);
            // Without a separator the last token of one stream could fuse with the first of the
            // next: q followed by Q would read as qQ.
            fz_append_byte(ctx, joined, '\n');
        }
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, joined);
        fz_rethrow(ctx);
    }
    return joined;
}

// A new stream object of the document with the data deflated, its dictionary the one given (null: a
// new one).
pdf_obj* AddDeflatedStream(fz_context* ctx, pdf_document* doc, fz_buffer* data, pdf_obj* dictionary) {
    unsigned char* bytes = nullptr;
    size_t length = fz_buffer_storage(ctx, data, &bytes);
    size_t deflatedLength = 0;
    unsigned char* deflated = fz_new_deflated_data(ctx, &deflatedLength, bytes, length, FZ_DEFLATE_DEFAULT);
    // The buffer takes over the deflated bytes, so dropping it is all the cleanup they need.
    fz_buffer* packed = fz_new_buffer_from_data(ctx, deflated, deflatedLength);
    pdf_obj* own = nullptr;
    pdf_obj* stream = nullptr;
    fz_var(own);
    fz_try(ctx) {
        // A given dictionary is kept once more so that the drop below balances in both cases. It
        // is the caller's own object that receives the Filter entry, not a copy.
        own = dictionary ? pdf_keep_obj(ctx, dictionary) : pdf_new_dict(ctx, doc, 2);
        pdf_dict_put(ctx, own, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        // The final 1 says the bytes are already encoded, as the Filter entry declares, so MuPDF
        // stores them as they are.
        stream = pdf_add_stream(ctx, doc, packed, own, 1);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, own);
        fz_drop_buffer(ctx, packed);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return stream;
}

// The source page as a form of the target, placed at the target's media box origin.
pdf_obj* PageForm(fz_context* ctx, pdf_graft_map* map, pdf_document* target, pdf_obj* sourcePage,
                  fz_rect targetBox) {
    fz_buffer* contents = PageContents(ctx, sourcePage);
    pdf_obj* dictionary = nullptr;
    pdf_obj* form = nullptr;
    fz_var(dictionary);
    fz_try(ctx) {
        dictionary = pdf_new_dict(ctx, target, 6);
        pdf_dict_put(ctx, dictionary, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dictionary, PDF_NAME(Subtype), PDF_NAME(Form));
        fz_rect box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, sourcePage, PDF_NAME(MediaBox)));
        pdf_dict_put_drop(ctx, dictionary, PDF_NAME(BBox), pdf_new_rect(ctx, target, box));
        // Moves without scaling: with a source box starting at 0, 0 and a target box starting at
        // 10, 20, the source's lower-left corner lands at 10, 20.
        pdf_dict_put_drop(ctx, dictionary, PDF_NAME(Matrix),
                          pdf_new_matrix(ctx, target, fz_translate(targetBox.x0, targetBox.y0)));
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, sourcePage, PDF_NAME(Resources));
        if (resources)
            pdf_dict_put_drop(ctx, dictionary, PDF_NAME(Resources),
                              pdf_graft_mapped_object(ctx, map, resources));
        form = AddDeflatedStream(ctx, target, contents, dictionary);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, dictionary);
        fz_drop_buffer(ctx, contents);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return form;
}

// A form that paints nothing.
pdf_obj* EmptyForm(fz_context* ctx, pdf_document* doc) {
    pdf_obj* dictionary = pdf_new_dict(ctx, doc, 3);
    fz_buffer* nothing = nullptr;
    pdf_obj* form = nullptr;
    fz_var(nothing);
    fz_try(ctx) {
        pdf_dict_put(ctx, dictionary, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dictionary, PDF_NAME(Subtype), PDF_NAME(Form));
        // A form needs a bounding box, so it gets a small one although there is nothing to clip.
        pdf_dict_put_drop(ctx, dictionary, PDF_NAME(BBox), pdf_new_rect(ctx, doc, fz_make_rect(0, 0, 1, 1)));
        nothing = fz_new_buffer(ctx, 1);
        form = pdf_add_stream(ctx, doc, nothing, dictionary, 0);
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, nothing);
        pdf_drop_obj(ctx, dictionary);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return form;
}

// Each image XObject of the resources' own copy of their XObject dictionary becomes the empty form.
void BlankImages(fz_context* ctx, pdf_obj* resources, pdf_obj* empty) {
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    if (!pdf_is_dict(ctx, xobjects))
        return;
    // The copy of the resources is shallow, so its XObject dictionary may still be the one other
    // pages use. It is copied as well before the entries change, and fetched again below so that
    // the loop works on the copy.
    pdf_dict_put_drop(ctx, resources, PDF_NAME(XObject), pdf_copy_dict(ctx, xobjects));
    xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i)
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, pdf_dict_get_val(ctx, xobjects, i), PDF_NAME(Subtype)),
                        PDF_NAME(Image)))
            pdf_dict_put(ctx, xobjects, pdf_dict_get_key(ctx, xobjects, i), empty);
}

// A copy of the page's resources whose image XObjects are forms that paint nothing.
pdf_obj* ResourcesWithoutImages(fz_context* ctx, pdf_document* doc, pdf_obj* resources) {
    // Resources may be inherited from the page tree or shared, so the changes go to a copy. A page
    // without resources gets a new dictionary.
    pdf_obj* copy = resources ? pdf_copy_dict(ctx, resources) : pdf_new_dict(ctx, doc, 1);
    pdf_obj* empty = nullptr;
    fz_var(empty);
    fz_try(ctx) {
        empty = EmptyForm(ctx, doc);
        BlankImages(ctx, copy, empty);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, empty);
    }
    fz_catch(ctx) {
        // Only a successful call gives the copy to the caller; on an error it has to be dropped
        // here.
        pdf_drop_obj(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

// A name for the form that no XObject of the resources has.
std::string FreshName(fz_context* ctx, pdf_obj* xobjects) {
    std::string name = "ScanPage";
    // Tries ScanPage, ScanPage2, ScanPage3 and so on: with the first two taken, the result is
    // ScanPage3. Old contents may still use the existing names, so none may be overwritten.
    for (int suffix = 2; pdf_dict_gets(ctx, xobjects, name.c_str()); ++suffix)
        name = "ScanPage" + std::to_string(suffix);
    return name;
}

void ReplacePage(fz_context* ctx, pdf_graft_map* map, pdf_document* target, pdf_obj* page,
                 pdf_obj* sourcePage, bool keepText) {
    const fz_rect box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
    pdf_obj* form = PageForm(ctx, map, target, sourcePage, box);
    pdf_obj* resources = nullptr;
    pdf_obj* contents = nullptr;
    pdf_obj* drawing = nullptr;
    fz_buffer* paint = nullptr;
    fz_var(resources);
    fz_var(contents);
    fz_var(drawing);
    fz_var(paint);
    fz_try(ctx) {
        resources = keepText ? ResourcesWithoutImages(
                                   ctx, target, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)))
                             : pdf_new_dict(ctx, target, 1);
        pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
        // Holds for the new dictionary made without keepText, and for old resources that had no
        // XObject entry. Otherwise the form goes into the copy BlankImages made, not into a shared
        // dictionary.
        if (!pdf_is_dict(ctx, xobjects))
            xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        const std::string name = FreshName(ctx, xobjects);
        pdf_dict_puts(ctx, xobjects, name.c_str(), form);
        paint = fz_new_buffer(ctx, 64);
        fz_append_printf(ctx, paint, "q /%s Do Q\n", name.c_str());
        drawing = AddDeflatedStream(ctx, target, paint, nullptr);
        contents = pdf_new_array(ctx, target, 4);
        // Contents paint in array order, so the form goes first and the kept contents run after
        // it.
        pdf_array_push(ctx, contents, drawing);
        pdf_obj* old = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        if (keepText && pdf_is_array(ctx, old)) {
            // The old streams are added one by one because a contents array must hold streams, not
            // another array.
            for (int i = 0; i < pdf_array_len(ctx, old); ++i)
                pdf_array_push(ctx, contents, pdf_array_get(ctx, old, i));
        } else if (keepText && old) {
            pdf_array_push(ctx, contents, old);
        }
        // The page is touched only here, once everything has been built, so an earlier error
        // leaves its entries as they were. Resources set on the page itself override inherited
        // ones without changing them for its siblings.
        pdf_dict_put(ctx, page, PDF_NAME(Resources), resources);
        pdf_dict_put(ctx, page, PDF_NAME(Contents), contents);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, form);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, contents);
        pdf_drop_obj(ctx, drawing);
        fz_drop_buffer(ctx, paint);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace

int ReplacePageContents(fz_context* ctx, const OpenedPdf& target, const OpenedPdf& source,
                        const std::vector<std::pair<int, int>>& pages, bool keepText) {
    // The pairs are all checked before the first page changes, so a bad index leaves the target
    // untouched. An error later on does not undo pages already replaced.
    for (const auto& [to, from] : pages)
        if (to < 0 || to >= target.pageCount() || from < 0 || from >= source.pageCount())
            return kPageOutOfRange;
    pdf_graft_map* map = nullptr;
    int code = kOk;
    fz_var(map);
    fz_var(code);
    fz_try(ctx) {
        map = pdf_new_graft_map(ctx, target.pdf());
        for (const auto& [to, from] : pages)
            ReplacePage(ctx, map, target.pdf(), pdf_lookup_page_obj(ctx, target.pdf(), to),
                        pdf_lookup_page_obj(ctx, source.pdf(), from), keepText);
    }
    fz_always(ctx) {
        pdf_drop_graft_map(ctx, map);
    }
    fz_catch(ctx) {
        code = fz_caught(ctx) == FZ_ERROR_MEMORY ? kNoMemory : kNotPdf;
    }
    return code;
}

} // namespace kpdfr
