#include "XrefSurvey.h"

namespace kpdfr {
namespace {

// The test MuPDF makes of an object's header when it loads the object: a header that does not read
// "num gen obj" for this number sends it to rebuild the table. (A number out of range is an error of
// that object alone.)
bool Misplaced(fz_context* ctx, pdf_document* doc, int num, int64_t offset) {
    pdf_lexbuf* buffer = &doc->lexbuf.base;
    fz_seek(ctx, doc->file, offset, SEEK_SET);
    if (pdf_lex(ctx, doc->file, buffer) != PDF_TOK_INT) {
        return true;
    }
    if (buffer->i < 0 || buffer->i > PDF_MAX_OBJECT_NUMBER) {
        return false;
    }
    bool otherObject = buffer->i != num;
    if (pdf_lex(ctx, doc->file, buffer) != PDF_TOK_INT || buffer->i < 0 || buffer->i >= 65536) {
        return true;
    }
    return pdf_lex(ctx, doc->file, buffer) != PDF_TOK_OBJ || otherObject;
}

} // namespace

XrefSurvey SurveyXref(fz_context* ctx, pdf_document* doc) {
    XrefSurvey survey;
    int length = pdf_xref_len(ctx, doc);
    for (int num = 1; num < length; ++num) {
        pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, num);
        if (entry == nullptr || (entry->type != 'n' && entry->type != 'o')) {
            continue;
        }
        ++survey.objectsInUse;
        if (survey.firstMisplaced == 0 && entry->type == 'n' && entry->obj == nullptr &&
            Misplaced(ctx, doc, num, entry->ofs)) {
            survey.firstMisplaced = num;
        }
    }
    return survey;
}

} // namespace kpdfr
