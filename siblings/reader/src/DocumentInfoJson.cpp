/*
 * Turns an opened PDF into one JSON object: the page objects are collected, the values are written
 * into a MuPDF buffer, and the finished text is copied out. MuPDF errors end in
 * BuildDocumentInfoJson as a return code, and json is then left untouched.
 */
#include "DocumentInfoJson.h"

#include "InfoKeys.h"
#include "JsonBuffer.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "PageObjects.h"
#include "ReaderCodes.h"

namespace kpdfr {
namespace {

void WriteInfo(fz_context* ctx, const OpenedPdf& pdf, const PageObjects& pages, JsonBuffer& json) {
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, pdf.pdf()), PDF_NAME(Info));
    json.BeginObject();
    json.Key("version");
    // MuPDF holds the version as ten times its value, so 17 is written as 1.7.
    json.Number(pdf.pdf()->version / 10.0);
    for (size_t i = 0; i < kInfoKeyCount; ++i) {
        json.Key(kInfoKeys[i].json);
        json.String(pdf_dict_get_text_string(ctx, info, kInfoKeys[i].pdfName));
    }
    json.Key("pageCount");
    json.Integer(pdf.pageCount());
    json.Key("encrypted");
    json.Boolean(pdf.encrypted());
    json.Key("unreadablePages");
    json.BeginArray();
    for (int page = 0; page < pages.count; ++page) {
        // A page whose entry is no dictionary is listed by its zero-based index.
        if (!pdf_is_dict(ctx, pages.pages[page])) {
            json.Integer(page);
        }
    }
    json.EndArray();
    json.EndObject();
}

} // namespace

int BuildDocumentInfoJson(fz_context* ctx, const OpenedPdf& pdf, std::string& json) {
    BufferHandle buffer(ctx);
    PageObjects pages;
    const char* text = nullptr;
    int code = kOk;
    fz_var(pages);
    fz_var(text);
    fz_var(code);
    fz_try(ctx) {
        FindPageObjects(ctx, pdf.pdf(), pdf.pageCount(), pages);
        *buffer.receive() = fz_new_buffer(ctx, 1024);
        JsonBuffer writer(ctx, buffer.get());
        WriteInfo(ctx, pdf, pages, writer);
        text = writer.Text();
    }
    fz_always(ctx) {
        fz_free(ctx, pages.pages);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    if (code == kOk) {
        // Copied outside fz_try, as a C++ exception from assign must not bypass MuPDF's error
        // stack; buffer still owns the text here.
        json.assign(text);
    }
    return code;
}

} // namespace kpdfr
