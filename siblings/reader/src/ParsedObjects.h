// Parsed objects of a source that the assembly is done with.
//
// MuPDF keeps every object it has parsed until the document goes; a large source whose pages are all
// taken would sit in memory whole beside its copy. An object that is done with is dropped from the
// cache, and a reference to it would read it from the file again. That is right only for an object the
// assembly never changes, or one whose copy is already made (a graft never reads a copied object again),
// and only where changes are made in place (see AssembledPdf): a changed object that MuPDF moved to an
// incremental section cannot be read again from the file.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// Drops the parsed object that reference names from the cache when nothing but the cache holds it.
// Does nothing for anything else, or when doc holds changes in an incremental section.
void ReleaseParsed(fz_context* ctx, pdf_document* doc, pdf_obj* reference);

} // namespace kpdfr
