#include "PdfAssembly.h"

#include "AnnotationGrafting.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"
#include "ReplacedFile.h"
#include "StreamLengths.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <algorithm>
#include <cstdio>

namespace kpdfr {
namespace {

void AdoptDocumentDetails(fz_context* ctx, pdf_document* destination, pdf_graft_map* map,
                          pdf_document* source) {
    destination->version = std::max(destination->version, source->version);
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Info));
    if (pdf_is_dict(ctx, info)) {
        pdf_dict_put_drop(ctx, pdf_trailer(ctx, destination), PDF_NAME(Info),
                          pdf_graft_mapped_object(ctx, map, info));
    }
}

pdf_obj* FormOf(fz_context* ctx, pdf_document* doc) {
    return pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm));
}

// The form fields of a document whose pages all came along: the first such document's form is
// taken whole (with its default resources and appearance), later ones add their fields. When only
// some pages come along the form is left behind, as its fields would name widgets of pages that
// are not there.
void AdoptFormFields(fz_context* ctx, pdf_document* destination, pdf_graft_map* map, pdf_document* source) {
    pdf_obj* fields = pdf_dict_get(ctx, FormOf(ctx, source), PDF_NAME(Fields));
    if (pdf_array_len(ctx, fields) == 0) {
        return;
    }
    pdf_obj* form = FormOf(ctx, destination);
    if (form == nullptr) {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, destination), PDF_NAME(Root));
        pdf_dict_put_drop(ctx, root, PDF_NAME(AcroForm),
                          pdf_graft_mapped_object(ctx, map, FormOf(ctx, source)));
        return;
    }
    pdf_obj* known = pdf_dict_get(ctx, form, PDF_NAME(Fields));
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
        pdf_array_push_drop(ctx, known, pdf_graft_mapped_object(ctx, map, pdf_array_get(ctx, fields, i)));
    }
}

// What AppendPages grafts: the pages, the document information and the form.
void SettleGraftedLengths(fz_context* ctx, const OpenedPdf& source, const PageObjects& pages, int first,
                          int last, StreamWalk& walk) {
    for (int page = first; page <= last; ++page) {
        SettleStreamLengths(ctx, source.pdf(), pages.pages[page], source.size(), walk);
    }
    pdf_obj* trailer = pdf_trailer(ctx, source.pdf());
    SettleStreamLengths(ctx, source.pdf(), pdf_dict_get(ctx, trailer, PDF_NAME(Info)), source.size(), walk);
    SettleStreamLengths(ctx, source.pdf(), FormOf(ctx, source.pdf()), source.size(), walk);
}

// A page object that is not a dictionary holds nothing to carry over; an empty page in its place would
// pass for the page.
void RefuseUnreadablePages(fz_context* ctx, const PageObjects& pages, int first, int last) {
    for (int page = first; page <= last; ++page) {
        if (!pdf_is_dict(ctx, pages.pages[page])) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "page %d cannot be read", page + 1);
        }
    }
}

// MuPDF's output to a file of ours: it is to be committed, not just closed. The position is
// counted, as a FIFO has none to ask for; MuPDF never seeks in what it writes.
struct FileOutput {
    std::FILE* file;
    int64_t position;
};

constexpr int kOutputBufferSize = 64 * 1024;

void WriteToFile(fz_context* ctx, void* opaque, const void* data, size_t length) {
    auto* output = static_cast<FileOutput*>(opaque);
    if (std::fwrite(data, 1, length, output->file) != length) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the output file");
    }
    output->position += static_cast<int64_t>(length);
}

int64_t TellInFile(fz_context*, void* opaque) {
    return static_cast<FileOutput*>(opaque)->position;
}

pdf_write_options WriteOptions(const SaveOptions& options) {
    pdf_write_options write = pdf_default_write_options;
    write.do_garbage = 1;
    if (options.streamMode == KPDFR_STREAMS_UNCOMPRESS) {
        write.do_decompress = 1;
    } else if (options.streamMode == KPDFR_STREAMS_COMPRESS) {
        write.do_compress = write.do_compress_images = write.do_compress_fonts = 1;
    }
    return write;
}

// Writes the document to the output makeOutput gives (inside MuPDF's error handling) and closes it.
template <typename MakeOutput>
int WriteDocument(fz_context* ctx, pdf_document* doc, const SaveOptions& options, MakeOutput makeOutput) {
    fz_output* output = nullptr;
    int code = kOk;
    fz_var(output);
    fz_var(code);
    fz_try(ctx) {
        doc->version = options.version;
        pdf_write_options write = WriteOptions(options);
        output = makeOutput();
        pdf_write_document(ctx, doc, output, &write);
        fz_close_output(ctx, output);
    }
    fz_always(ctx) {
        fz_drop_output(ctx, output);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kOutputFailed);
    }
    return code;
}

} // namespace

int CreateEmptyPdf(fz_context* ctx, pdf_document** out) {
    int code = kOk;
    fz_var(code);
    fz_try(ctx) {
        *out = pdf_create_document(ctx);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kUnsupported);
    }
    return code;
}

int AppendPages(fz_context* ctx, pdf_document* destination, const OpenedPdf& source, int first, int last) {
    pdf_graft_map* map = nullptr;
    PageObjects sourcePages;
    PageObjects destinationPages;
    StreamWalk lengths;
    int code = kOk;
    fz_var(map);
    fz_var(sourcePages);
    fz_var(destinationPages);
    fz_var(lengths);
    fz_var(code);
    fz_try(ctx) {
        FindPageObjects(ctx, source.pdf(), source.pageCount(), sourcePages);
        RefuseUnreadablePages(ctx, sourcePages, first, last);
        SettleGraftedLengths(ctx, source, sourcePages, first, last, lengths);
        bool firstPages = pdf_count_pages(ctx, destination) == 0;
        map = pdf_new_graft_map(ctx, destination);
        if (firstPages) {
            AdoptDocumentDetails(ctx, destination, map, source.pdf());
        } else {
            destination->version = std::max(destination->version, source.pdf()->version);
        }
        GraftedPages pages{first, last, pdf_count_pages(ctx, destination)};
        DetachAnnotationsFromPages(ctx, sourcePages);
        for (int page = first; page <= last; ++page) {
            pdf_graft_mapped_page(ctx, map, -1, source.pdf(), page);
        }
        FindPageObjects(ctx, destination, pdf_count_pages(ctx, destination), destinationPages);
        AttachAnnotations(ctx, map, sourcePages, destination, destinationPages, pages);
        if (first == 0 && last == source.pageCount() - 1) {
            AdoptFormFields(ctx, destination, map, source.pdf());
        }
    }
    fz_always(ctx) {
        pdf_drop_graft_map(ctx, map);
        fz_free(ctx, sourcePages.pages);
        fz_free(ctx, destinationPages.pages);
        FreeStreamWalk(ctx, lengths);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    return code;
}

int SavePdfToFile(fz_context* ctx, pdf_document* doc, const SaveOptions& options, const char* path) {
    ReplacedFile file;
    if (!file.Open(path)) {
        return kOutputFailed;
    }
    FileOutput state{file.file(), 0};
    int code = WriteDocument(ctx, doc, options, [&] {
        fz_output* output = fz_new_output(ctx, kOutputBufferSize, &state, WriteToFile, nullptr, nullptr);
        output->tell = TellInFile;
        return output;
    });
    return code == kOk && !file.Commit() ? kOutputFailed : code;
}

int SavePdfToBuffer(fz_context* ctx, pdf_document* doc, const SaveOptions& options, fz_buffer** out) {
    return WriteDocument(ctx, doc, options, [&] {
        *out = fz_new_buffer(ctx, 64 * 1024);
        return fz_new_output_with_buffer(ctx, *out);
    });
}

} // namespace kpdfr
