// A new PDF document assembled from pages of others, with what those documents hold beyond their pages.
//
// Pages come with their annotations (AnnotationGrafting) and the form fields of their widgets
// (FormFields). The first source also brings its document entries (DocumentEntries) and PDF version,
// later ones raise the version to theirs. Outlines, named destinations and page labels are gathered from
// every source and placed in the catalog by Finish, which the owner calls before writing.
#pragma once

#include "OpenedPdf.h"
#include "StreamedPdfFile.h"

#include <mupdf/pdf.h>

namespace kpdfr {

class AssembledPdf {
public:
    explicit AssembledPdf(fz_context* ctx) : ctx_(ctx) {}
    ~AssembledPdf();
    AssembledPdf(const AssembledPdf&) = delete;
    AssembledPdf& operator=(const AssembledPdf&) = delete;

    // Starts over with an empty document.
    int Create();
    // Null before Create.
    pdf_document* pdf() const { return doc_; }
    // Copies pages first..last (inclusive) of source to the end. inputName (UTF-8, the file's name) titles
    // the source's outline in a document of several sources when its /Info has no title. The source is
    // changed on the way (a private copy: see GraftPreparation.h). A page whose object is not a dictionary
    // fails the whole call with 801.
    int Append(const OpenedPdf& source, int first, int last, const char* inputName);
    // Places the outline, named destinations and page labels gathered so far; may be called again after
    // more pages are appended.
    int Finish();
    // From now on, objects that are done go to file as soon as they are (see StreamedPdfFile), which is
    // begun here; call after Create, before appending. The annotations of a page are written once the
    // page is attached, except widgets (form fields read them while later sources come in).
    int StreamTo(StreamedPdfFile* file);
    // Finish, then the rest of the document to the file given to StreamTo. Nothing can be appended after.
    int FinishStreamed();
    // Drops the document and everything gathered; pdf() is null after.
    void Clear();

private:
    fz_context* ctx_;
    pdf_document* doc_ = nullptr;
    pdf_obj* names_ = nullptr;       // named destinations: name to explicit destination
    pdf_obj* labels_ = nullptr;      // the /Nums of the page labels
    pdf_obj* sourceItems_ = nullptr; // one outline item for each source (see OutlineCopy.h)
    bool anyLabels_ = false;
    StreamedPdfFile* streamed_ = nullptr;
};

} // namespace kpdfr
