// The public header's flags name the reader library's values, which the reading exports pass on as they
// are.
#include <kestrelpdf/kestrelpdf.h>
#include <kestrelpdf/kestrelpdfr.h>

static_assert(PDF_KIND_TEXT == KPDFR_KIND_TEXT && PDF_KIND_IMAGES == KPDFR_KIND_IMAGES &&
              PDF_KIND_SCAN == KPDFR_KIND_SCAN && PDF_KIND_INVISIBLE_TEXT == KPDFR_KIND_INVISIBLE_TEXT &&
              PDF_KIND_ENCRYPTED == KPDFR_KIND_ENCRYPTED && PDF_KIND_PDFA == KPDFR_KIND_PDFA &&
              PDF_KIND_ANNOTATIONS == KPDFR_KIND_ANNOTATIONS &&
              PDF_KIND_FORM_FIELDS == KPDFR_KIND_FORM_FIELDS);
static_assert(PDF_WRITE_LINEARIZE == KPDFR_WRITE_LINEARIZE &&
              PDF_WRITE_OBJECT_STREAMS == KPDFR_WRITE_OBJECT_STREAMS);
