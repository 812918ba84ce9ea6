#include "AssembledPdf.h"

#include "AnnotationGrafting.h"
#include "DocumentEntries.h"
#include "FormFields.h"
#include "GraftPreparation.h"
#include "MupdfSession.h"
#include "NamedDestinations.h"
#include "OutlineCopy.h"
#include "PageGrafting.h"
#include "PageLabelCopy.h"
#include "ParsedObjects.h"
#include "PdfAssembly.h"
#include "ReaderCodes.h"

#include <algorithm>
#include <cstring>

namespace kpdfr {
namespace {

// Plain data so that it can live across MuPDF calls that may jump; freed by FreeScratch.
struct AppendScratch {
    pdf_graft_map* map = nullptr;
    PageObjects sourcePages;
    PageMapping mapping;
    GraftWalk walk;
    pdf_obj* fields = nullptr;
};

void FreeScratch(fz_context* ctx, AppendScratch& scratch) {
    pdf_drop_graft_map(ctx, scratch.map);
    fz_free(ctx, scratch.sourcePages.pages);
    fz_free(ctx, scratch.mapping.sourcePages.entries);
    fz_free(ctx, scratch.mapping.destinationPages.pages);
    pdf_drop_obj(ctx, scratch.mapping.keptNames);
    FreeGraftWalk(ctx, scratch.walk);
    pdf_drop_obj(ctx, scratch.fields);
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

// The source is changed before grafting, and dropped after. MuPDF keeps a deep copy of every object
// changed in a document opened from a file, so that the file's version stays; nothing here wants it.
// In a file of one cross-reference section, with new sections disallowed, changes are made to the
// objects read. (Where a file has several sections, MuPDF moves a changed object into the newest one,
// and that needs a section of its own.)
void KeepChangesInPlace(pdf_document* source) {
    if (source->num_xref_sections == 1 && source->num_incremental_sections == 0) {
        source->disallow_new_increments = 1;
    }
}

// What the graft copies from the source, readied before anything is copied (the annotations of the
// pages are readied page by page, before they are attached).
void PrepareSource(fz_context* ctx, const OpenedPdf& source, AppendScratch& scratch, bool firstSource) {
    for (int page = scratch.mapping.first; page <= scratch.mapping.last; ++page) {
        PrepareForGraft(ctx, source.pdf(), scratch.sourcePages.pages[page], source.size(), scratch.walk);
    }
    PrepareForGraft(ctx, source.pdf(), scratch.fields, source.size(), scratch.walk);
    PrepareForGraft(ctx, source.pdf(), pdf_dict_get(ctx, FormOf(ctx, source.pdf()), PDF_NAME(DR)),
                    source.size(), scratch.walk);
    if (firstSource) {
        PrepareDocumentEntries(ctx, source.pdf(), source.size(), scratch.walk);
    }
}

// What a page attached brought: its streams, and its annotations but widgets.
void WriteAttached(fz_context* ctx, StreamedPdfFile& file, pdf_document* doc, pdf_obj* page) {
    file.WriteNewStreams(doc);
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (pdf_is_indirect(ctx, annot) &&
            !pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) {
            file.WriteObject(doc, pdf_to_num(ctx, annot));
        }
    }
}

// The source's annotations of a page attached are copied, so nothing reads them again.
void ReleaseAnnotations(fz_context* ctx, pdf_document* source, pdf_obj* page) {
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        ReleaseParsed(ctx, source, pdf_array_get(ctx, annots, i));
    }
}

// The title of a source's outline item: its /Info title, else its file name.
const char* SourceTitle(fz_context* ctx, pdf_document* source, const char* inputName) {
    const char* title = pdf_dict_get_text_string(
        ctx, pdf_dict_get(ctx, pdf_trailer(ctx, source), PDF_NAME(Info)), PDF_NAME(Title));
    if (*title != 0 || inputName == nullptr) {
        return title;
    }
    const char* slash = std::strrchr(inputName, '/');
    return slash != nullptr ? slash + 1 : inputName;
}

} // namespace

AssembledPdf::~AssembledPdf() {
    Clear();
}

void AssembledPdf::Clear() {
    pdf_drop_obj(ctx_, names_);
    pdf_drop_obj(ctx_, labels_);
    pdf_drop_obj(ctx_, sourceItems_);
    pdf_drop_document(ctx_, doc_);
    names_ = labels_ = sourceItems_ = nullptr;
    doc_ = nullptr;
    streamed_ = nullptr;
    anyLabels_ = false;
}

int AssembledPdf::Create() {
    if (ctx_ == nullptr) {
        return kNoMemory;
    }
    Clear();
    int code = CreateEmptyPdf(ctx_, &doc_);
    if (code != kOk) {
        return code;
    }
    fz_try(ctx_) {
        names_ = pdf_new_dict(ctx_, doc_, 64);
        labels_ = pdf_new_array(ctx_, doc_, 8);
        sourceItems_ = pdf_new_array(ctx_, doc_, 4);
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kUnsupported);
        Clear();
    }
    return code;
}

int AssembledPdf::Append(const OpenedPdf& source, int first, int last, const char* inputName) {
    if (doc_ == nullptr) {
        return kInvalidArgument;
    }
    fz_context* ctx = ctx_;
    AppendScratch scratch;
    int code = kOk;
    fz_var(scratch);
    fz_var(code);
    fz_try(ctx) {
        pdf_document* pdf = source.pdf();
        KeepChangesInPlace(pdf);
        FindPageRange(ctx, pdf, source.pageCount(), first, last, scratch.sourcePages);
        RefuseUnreadablePages(ctx, scratch.sourcePages, first, last);
        PageMapping& mapping = scratch.mapping;
        NumberPages(ctx, scratch.sourcePages, mapping.sourcePages);
        mapping.sourceCount = source.pageCount();
        mapping.first = first;
        mapping.last = last;
        mapping.destinationFirst = pdf_count_pages(ctx, doc_);
        mapping.destination = doc_;
        mapping.source = pdf;
        mapping.names = names_;
        bool firstSource = mapping.destinationFirst == 0;

        MarkPageTree(ctx, pdf, scratch.sourcePages, scratch.walk);
        scratch.fields = PrepareFormFields(ctx, pdf, scratch.sourcePages, first, last, doc_);
        scratch.walk.pageIndices = &mapping.sourcePages;
        PrepareSource(ctx, source, scratch, firstSource);

        scratch.map = pdf_new_graft_map(ctx, doc_);
        for (int page = first; page <= last; ++page) {
            GraftPageAtEnd(ctx, scratch.map, doc_, scratch.sourcePages.pages[page]);
            if (streamed_ != nullptr) {
                streamed_->WriteNewStreams(doc_);
            }
        }
        FindPageObjects(ctx, doc_, pdf_count_pages(ctx, doc_), mapping.destinationPages);
        mapping.keptNames = pdf_new_dict(ctx, doc_, 64);
        for (int page = first; page <= last; ++page) {
            pdf_obj* annots = pdf_dict_get(ctx, scratch.sourcePages.pages[page], PDF_NAME(Annots));
            PrepareForGraft(ctx, pdf, annots, source.size(), scratch.walk);
            AttachAnnotations(ctx, scratch.map, scratch.sourcePages, mapping, page);
            if (streamed_ != nullptr) {
                WriteAttached(ctx, *streamed_, doc_, DestinationPage(mapping, page));
            }
            ReleaseAnnotations(ctx, pdf, scratch.sourcePages.pages[page]);
        }
        AdoptFormFields(ctx, doc_, scratch.map, pdf, scratch.fields);
        OutlineSource outline{pdf, source.size(), SourceTitle(ctx, pdf, inputName)};
        pdf_array_push_drop(ctx, sourceItems_, CopyOutline(ctx, outline, mapping, scratch.map, scratch.walk));
        anyLabels_ = CarryPageLabels(ctx, pdf, first, last, mapping.destinationFirst, labels_) || anyLabels_;
        if (firstSource) {
            AdoptDocumentEntries(ctx, pdf, mapping, scratch.map);
        }
        doc_->version = std::max(doc_->version, pdf->version);
    }
    fz_always(ctx) {
        FreeScratch(ctx, scratch);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    return code;
}

int AssembledPdf::StreamTo(StreamedPdfFile* file) {
    if (doc_ == nullptr || file == nullptr) {
        return kInvalidArgument;
    }
    int code = kOk;
    fz_var(code);
    fz_try(ctx_) {
        file->Begin();
        streamed_ = file;
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kOutputFailed);
    }
    return code;
}

int AssembledPdf::FinishStreamed() {
    if (streamed_ == nullptr) {
        return kInvalidArgument;
    }
    int code = Finish();
    if (code != kOk) {
        return code;
    }
    fz_var(code);
    fz_try(ctx_) {
        streamed_->Finish(doc_);
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kOutputFailed);
    }
    return code;
}

int AssembledPdf::Finish() {
    if (doc_ == nullptr) {
        return kInvalidArgument;
    }
    int code = kOk;
    fz_var(code);
    fz_try(ctx_) {
        PlaceOutlines(ctx_, doc_, sourceItems_);
        PlaceNamedDestinations(ctx_, doc_, names_);
        PlacePageLabels(ctx_, doc_, labels_, anyLabels_);
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kOutputFailed);
    }
    return code;
}

} // namespace kpdfr
