// Interactive form fields carried over for the pages taken.
//
// The widgets of a form are annotations on its pages; the fields are a tree in the catalog's /AcroForm,
// a terminal field often being its widget too. A new document holds the fields whose widgets it holds:
// before grafting, the source's field tree loses the fields without a widget on a taken page (when every
// page is taken, every field stays, also one whose widget is on no page), and a top-level field whose
// name the destination already has is renamed, as two fields of one name would be one field.
#pragma once

#include "PageObjects.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// The top-level fields of source to carry, as a new array (of the source) the caller drops; null when
// none. Changes the source's field tree as said above, and its /AcroForm /CO to the fields kept. Raises
// MuPDF errors; call inside fz_try.
pdf_obj* PrepareFormFields(fz_context* ctx, pdf_document* source, const PageObjects& sourcePages, int first,
                           int last, pdf_document* destination);
// Adds the grafted fields to the destination's /AcroForm, which is made from the source's (/DA, /DR, /Q,
// /NeedAppearances, /SigFlags) when there is none; otherwise the source's default resources add what
// the destination's lack. Call with the graft map the pages were grafted with.
void AdoptFormFields(fz_context* ctx, pdf_document* destination, pdf_graft_map* map, pdf_document* source,
                     pdf_obj* fields);
// The source's /AcroForm (null when none).
pdf_obj* FormOf(fz_context* ctx, pdf_document* doc);

} // namespace kpdfr
