/*
 * Calls the library with handles that are dead, of the wrong type or owned by another writer, and
 * checks that the calls are refused without harm to live objects. Cases() holds the calls, and
 * each one runs against a new Handles, which makes both the live and the dead objects. The live
 * ones are then used, finished and released, so damage done by the call shows up in a result code,
 * a page count or the PDF check. Two further tests cover handles given back without their writer
 * and objects still held when a writer is released.
 */
#include "WriterHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kpdftest::CheckPdfBytes;

namespace {

// One red pixel: the smallest picture a watermark form can be made of.
const unsigned char kPixelPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                   0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                   0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                   0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                   0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00,
                                   0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The release test expects PDF_OK for this path on a live page, so where a case is refused, the
// path text is not the reason.
const char kPath[] = R"({"segments": [[0, 0, 2, false], [10, 10, 0, false]]})";

// The result starts at -1, which is no result code, so a call that stored nothing would fail the
// check. EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
// value; a null writer therefore gets through to the caller.
PdfWriter* MemoryWriter() {
    int result = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", RecordHostMessage, &result);
    EXPECT_EQ(result, PDF_OK);
    return writer;
}

// The watermark stays with its writer until FreeWatermarkAndFormXObject or ReleasePdf takes it, so
// a test may leave it unfreed.
PdfWatermark* PixelWatermark(PdfWriter* writer) {
    int result = -1;
    PdfWatermark* watermark = NewImageWatermark(writer, "{}", kPixelPng, sizeof kPixelPng, &result);
    EXPECT_EQ(result, PDF_OK);
    return watermark;
}

// The writer has to be the one that made the watermark; a case below expects any other pairing to
// be refused.
PdfWatermarkForm* FormOf(PdfWriter* writer, PdfWatermark* watermark) {
    int result = -1;
    PdfWatermarkForm* form = NewWatermarkFormXObject(writer, watermark, &result);
    EXPECT_EQ(result, PDF_OK);
    return form;
}

// Follows the catalogue's /Pages reference to the root of the page tree and reads its /Count,
// which covers the whole document. Bytes that cannot be parsed give -1, which equals no count a
// test expects.
int PageCount(const std::string& bytes) {
    const QpdfObjects objects(bytes);
    return objects.Valid() ? objects.Object(objects.Root()["/Pages"].asString())["/Count"].asInt() : -1;
}

// Leaves its out-pointers untouched. The cases that pass it use a released writer, and it is the
// writer's refusal that they test.
int NoImage(void*, void**, size_t*, BufferAllocator, unsigned int, unsigned int) {
    return 0;
}

// Two live writers with what they handed out, and handles that are no longer live. The handles that
// died are made last, so no live object can have taken over their addresses.
struct Handles {
    // Members are initialised in the order of their declaration, and the later initialisers use
    // the earlier members. Moving a page or watermark above its writer would pass on a pointer
    // that has no value yet.
    PdfWriter* a = MemoryWriter();
    PdfWriter* b = MemoryWriter();
    PdfPage* pageA = AddPdfPage(a, 200, 100);
    PdfPage* pageB = AddPdfPage(b, 200, 100);
    PdfWatermark* watermarkA = PixelWatermark(a);
    PdfWatermarkForm* formA = FormOf(a, watermarkA);
    PdfReaderDocument* document = PDFCore_Init();

    // Still live at this point: these handles die in the constructor's body, when all members
    // exist.
    PdfWriter* releasedWriter = MemoryWriter();
    PdfPage* releasedPage = AddPdfPage(releasedWriter, 200, 100); // went with its writer
    // Ended properly in the constructor, so this page is part of a's document and counts in its
    // final number of pages.
    PdfPage* endedPage = AddPdfPage(a, 200, 100);
    PdfWatermark* freedWatermark = PixelWatermark(a);
    PdfWatermarkForm* freedForm = FormOf(a, freedWatermark);
    PdfReaderDocument* destroyedDocument = PDFCore_Init();

    // Each handle dies through the call meant for it, so a case meets the state a host would leave
    // behind. The page and the watermark die while writer a lives on, which tests a stale handle
    // together with a valid writer; releasedPage goes together with its writer.
    Handles() {
        EXPECT_EQ(EndWritePdfPage(a, endedPage), PDF_OK);
        FreeWatermarkAndFormXObject(a, freedWatermark, freedForm);
        ReleasePdf(releasedWriter);
        PDFCore_Destroy(destroyedDocument);
    }
};

// What a case gives for a function without a result code, and for one that makes a handle: 0 for a
// handle, else the code stored through its out-pointer (4 for a function without one).
constexpr int kNoResult = -1;
// Turns a returned handle into a code the test can compare. For AddPdfPage on a released writer,
// null becomes PDF_ERR_INVALID_ARGUMENT and passes, while a page would become PDF_OK and fail.
int Code(const void* made, int out = PDF_ERR_INVALID_ARGUMENT) {
    return made ? PDF_OK : out;
}

// The name appears in the trace of a failure. std::function is needed because plain lambdas and
// the capturing closures from Void() share this field.
struct Case {
    const char* name;
    std::function<int(Handles&)> call;
};

// A case of a function without a result code.
std::function<int(Handles&)> Void(void (*call)(Handles&)) {
    // The function pointer is copied into the closure, which can therefore outlive this call. With
    // kNoResult the test has no code to compare, so such a case is judged only by the state of the
    // live objects afterwards.
    return [call](Handles& h) {
        call(h);
        return kNoResult;
    };
}

// Built once, on the first call, and kept for the whole run. The lambdas capture no handles but
// take them from their argument, so one list serves a new set of Handles each time. A new case may
// use up dead handles but has to leave the live ones usable, because the test goes on to use them.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // used after release or end
        {"EndPdfFile(released writer)", [](Handles& h) { return EndPdfFile(h.releasedWriter); }},
        {"GetPdfStream(released writer)",
         [](Handles& h) { return GetPdfStream(h.releasedWriter, nullptr, nullptr); }},
        {"AddPdfPage(released writer)", [](Handles& h) { return Code(AddPdfPage(h.releasedWriter, 9, 9)); }},
        {"EndWritePdfPage(released writer, its page)",
         [](Handles& h) { return EndWritePdfPage(h.releasedWriter, h.releasedPage); }},
        {"EndWritePdfPage(a, ended page)", [](Handles& h) { return EndWritePdfPage(h.a, h.endedPage); }},
        {"EndWritePdfPage(null, ended page)",
         [](Handles& h) { return EndWritePdfPage(nullptr, h.endedPage); }},
        {"SetPdfPageRotate(a, ended page)",
         [](Handles& h) { return SetPdfPageRotate(h.a, h.endedPage, 90); }},
        {"AddPathToPage(a, ended page)", [](Handles& h) { return AddPathToPage(h.a, h.endedPage, kPath); }},
        {"AddTextToPage(a, ended page)",
         [](Handles& h) { return AddTextToPage(h.a, h.endedPage, "{}", nullptr, 0, "Sans"); }},
        {"AddDIBToPage(a, ended page)",
         [](Handles& h) { return AddDIBToPage(h.a, h.endedPage, "{}", kPixelPng, 1, 0); }},
        {"AddImageToPage(a, ended page)",
         [](Handles& h) { return AddImageToPage(h.a, h.endedPage, "{}", kPixelPng, sizeof kPixelPng, 0); }},
        {"AddAnnotationToPage(a, ended page)",
         [](Handles& h) { return AddAnnotationToPage(h.a, h.endedPage, R"({"annot": []})"); }},
        {"EndWritePdfPage(released writer, live page)",
         [](Handles& h) { return EndWritePdfPage(h.releasedWriter, h.pageA); }},
        {"SetPdfPageRotate(released writer, live page)",
         [](Handles& h) { return SetPdfPageRotate(h.releasedWriter, h.pageA, 90); }},
        {"CreatePageFromImageDIB(released writer)",
         [](Handles& h) { return CreatePageFromImageDIB(h.releasedWriter, nullptr, 1, NoImage); }},
        {"CreatePageFromImageFile(released writer)",
         [](Handles& h) { return CreatePageFromImageFile(h.releasedWriter, nullptr, 1, NoImage); }},
        {"CreatePageFromImageFileStream(released writer)",
         [](Handles& h) { return CreatePageFromImageFileStream(h.releasedWriter, nullptr, 1, NoImage); }},
        {"GetColourClusterErrorString(released writer)", // never null: an empty text
         [](Handles& h) {
             // An empty text gives kNoResult, which passes. Null or a text with content gives
             // PDF_OK, which is chosen to fail, since the test accepts no code but
             // PDF_ERR_INVALID_ARGUMENT.
             const char* text = GetColourClusterErrorString(h.releasedWriter);
             return text && !*text ? kNoResult : PDF_OK;
         }},
        {"RegisterFontFromFileStream(released writer)",
         [](Handles& h) { return RegisterFontFromFileStream(h.releasedWriter, kPixelPng, 1, "Sans"); }},
        {"SetTextWatermark(released writer)",
         [](Handles& h) { return SetTextWatermark(h.releasedWriter, "{}", nullptr, 0, "Sans"); }},
        {"SetImageWatermark(released writer)",
         [](Handles& h) { return SetImageWatermark(h.releasedWriter, "{}", kPixelPng, sizeof kPixelPng); }},
        {"RemoveWatermark(released writer)", [](Handles& h) { return RemoveWatermark(h.releasedWriter); }},
        {"AddAnnotationForNextPage(released writer)",
         [](Handles& h) { return AddAnnotationForNextPage(h.releasedWriter); }},
        {"NewImageWatermark(released writer)",
         [](Handles& h) {
             int out = -1;
             return Code(NewImageWatermark(h.releasedWriter, "{}", kPixelPng, sizeof kPixelPng, &out), out);
         }},
        {"NewWatermarkFormXObject(a, freed watermark)",
         [](Handles& h) {
             int out = -1;
             return Code(NewWatermarkFormXObject(h.a, h.freedWatermark, &out), out);
         }},
        {"AddImageWatermarkToPage(a, freed watermark)",
         [](Handles& h) { return AddImageWatermarkToPage(h.a, h.pageA, h.freedWatermark, nullptr); }},
        {"AddImageWatermarkToPage(a, freed form)",
         [](Handles& h) { return AddImageWatermarkToPage(h.a, h.pageA, h.watermarkA, h.freedForm); }},
        {"PDFCore_CreateDocument(destroyed)",
         [](Handles& h) { return PDFCore_CreateDocument(h.destroyedDocument, "{}"); }},
        {"PDFCore_MergePdfPages(destroyed)",
         [](Handles& h) { return PDFCore_MergePdfPages(h.destroyedDocument, "in.pdf", nullptr, -1); }},
        {"PDFCore_WriteDocument(destroyed)",
         [](Handles& h) { return PDFCore_WriteDocument(h.destroyedDocument, "out.pdf", 0); }},
        // released twice
        {"ReleasePdf twice", Void([](Handles& h) { ReleasePdf(h.releasedWriter); })},
        {"FreeWatermarkAndFormXObject twice",
         Void([](Handles& h) { FreeWatermarkAndFormXObject(h.a, h.freedWatermark, h.freedForm); })},
        {"FreeWatermarkAndFormXObject twice, without a writer",
         Void([](Handles& h) { FreeWatermarkAndFormXObject(nullptr, h.freedWatermark, h.freedForm); })},
        {"PDFCore_Destroy twice", Void([](Handles& h) { PDFCore_Destroy(h.destroyedDocument); })},
        // of the wrong kind
        {"EndPdfFile(page)", [](Handles& h) { return EndPdfFile(reinterpret_cast<PdfWriter*>(h.pageA)); }},
        {"AddPdfPage(reader document)",
         [](Handles& h) { return Code(AddPdfPage(reinterpret_cast<PdfWriter*>(h.document), 9, 9)); }},
        {"EndWritePdfPage(a, writer a)",
         [](Handles& h) { return EndWritePdfPage(h.a, reinterpret_cast<PdfPage*>(h.a)); }},
        {"EndWritePdfPage(a, watermark)",
         [](Handles& h) { return EndWritePdfPage(h.a, reinterpret_cast<PdfPage*>(h.watermarkA)); }},
        {"AddPathToPage(a, form)",
         [](Handles& h) { return AddPathToPage(h.a, reinterpret_cast<PdfPage*>(h.formA), kPath); }},
        {"AddImageWatermarkToPage(a, form as watermark)",
         [](Handles& h) {
             // The address is that of a live object of the same writer, so a check for liveness or
             // ownership alone would accept it; the kind has to be compared as well.
             return AddImageWatermarkToPage(h.a, h.pageA, reinterpret_cast<PdfWatermark*>(h.formA), nullptr);
         }},
        {"AddImageWatermarkToPage(a, watermark as form)",
         [](Handles& h) {
             // The watermark is valid in its own place and wrong in the next, so the form has to
             // be checked separately.
             return AddImageWatermarkToPage(h.a, h.pageA, h.watermarkA,
                                            reinterpret_cast<PdfWatermarkForm*>(h.watermarkA));
         }},
        {"NewWatermarkFormXObject(a, page)",
         [](Handles& h) {
             int out = -1;
             return Code(NewWatermarkFormXObject(h.a, reinterpret_cast<PdfWatermark*>(h.pageA), &out), out);
         }},
        {"ReleasePdf(page)", Void([](Handles& h) { ReleasePdf(reinterpret_cast<PdfWriter*>(h.pageA)); })},
        {"ReleasePdf(reader document)",
         Void([](Handles& h) { ReleasePdf(reinterpret_cast<PdfWriter*>(h.document)); })},
        {"FreeWatermarkAndFormXObject(a, page, page)", Void([](Handles& h) {
             // pageA must survive this: the test still draws on it and expects PDF_OK when it is
             // ended.
             FreeWatermarkAndFormXObject(h.a, reinterpret_cast<PdfWatermark*>(h.pageA),
                                         reinterpret_cast<PdfWatermarkForm*>(h.pageA));
         })},
        {"PDFCore_Destroy(writer)",
         Void([](Handles& h) { PDFCore_Destroy(reinterpret_cast<PdfReaderDocument*>(h.a)); })},
        {"PDFCore_CreateDocument(writer)",
         [](Handles& h) { return PDFCore_CreateDocument(reinterpret_cast<PdfReaderDocument*>(h.a), "{}"); }},
        {"EndPdfFile(an address the library never made)",
         [](Handles& h) { return EndPdfFile(reinterpret_cast<PdfWriter*>(&h)); }},
        // of another writer
        {"EndWritePdfPage(b, page of a)", [](Handles& h) { return EndWritePdfPage(h.b, h.pageA); }},
        {"SetPdfPageRotate(b, page of a)", [](Handles& h) { return SetPdfPageRotate(h.b, h.pageA, 90); }},
        {"AddPathToPage(b, page of a)", [](Handles& h) { return AddPathToPage(h.b, h.pageA, kPath); }},
        {"AddAnnotationToPage(b, page of a)",
         [](Handles& h) { return AddAnnotationToPage(h.b, h.pageA, R"({"annot": []})"); }},
        {"AddImageWatermarkToPage(b, its page, watermark and form of a)",
         [](Handles& h) { return AddImageWatermarkToPage(h.b, h.pageB, h.watermarkA, h.formA); }},
        {"AddImageWatermarkToPage(b, its page, watermark of a)",
         [](Handles& h) { return AddImageWatermarkToPage(h.b, h.pageB, h.watermarkA, nullptr); }},
        {"NewWatermarkFormXObject(b, watermark of a)",
         [](Handles& h) {
             int out = -1;
             return Code(NewWatermarkFormXObject(h.b, h.watermarkA, &out), out);
         }},
        {"FreeWatermarkAndFormXObject(b, watermark and form of a)",
         Void([](Handles& h) { FreeWatermarkAndFormXObject(h.b, h.watermarkA, h.formA); })},
    };
    return cases;
}

} // namespace

// A handle that is stale, of the wrong kind or of another writer is refused and touches nothing: every live
// object still works afterwards and both documents come out whole, with only their own pages.
TEST(HandleSafety, HandlesThatAreNotLiveOrNotTheWritersAreRefused) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Made anew for every case, because the checks below end, free and release all the live
        // objects.
        Handles h;
        // The helpers only record a failure and go on, so the test stops here if there is nothing
        // live to work with.
        ASSERT_NE(h.formA, nullptr);
        ASSERT_NE(h.document, nullptr);
        const int code = c.call(h);
        // Cases wrapped in Void(), and the error text when it is empty, have no code to compare.
        if (code != kNoResult) {
            EXPECT_EQ(code, PDF_ERR_INVALID_ARGUMENT);
        }

        // Uses the page, the watermark and the form together, so a case that wrongly freed or
        // changed one of them is noticed. This has to come before the page is ended, since an
        // ended page is refused.
        EXPECT_EQ(AddImageWatermarkToPage(h.a, h.pageA, h.watermarkA, h.formA), PDF_OK);
        EXPECT_EQ(EndWritePdfPage(h.a, h.pageA), PDF_OK);
        EXPECT_EQ(EndWritePdfPage(h.b, h.pageB), PDF_OK);
        // If a case had already freed these, through writer b for example, this would be a second
        // release of the same objects.
        FreeWatermarkAndFormXObject(h.a, h.watermarkA, h.formA);
        // Writer a has two pages, endedPage from the constructor and pageA from above, and writer
        // b has only pageB. A refused call that still added or moved a page would change these
        // numbers.
        for (const auto& [writer, pages] : {std::pair{h.a, 2}, std::pair{h.b, 1}}) {
            const std::string bytes = FinishInMemory(writer);
            EXPECT_EQ(CheckPdfBytes(bytes), "");
            EXPECT_EQ(PageCount(bytes), pages);
            ReleasePdf(writer);
        }
        // Some cases pass this document as a writer, even to ReleasePdf, so it has to prove that
        // it still works before it is destroyed.
        EXPECT_EQ(PDFCore_CreateDocument(h.document, "{}"), PDF_OK);
        PDFCore_Destroy(h.document);
    }
}

// Given back without their writer, a page and a watermark with its form are destroyed all the same.
TEST(HandleSafety, HandlesGivenBackWithoutTheirWriterAreDestroyed) {
    PdfWriter* writer = MemoryWriter();
    ASSERT_NE(writer, nullptr);
    PdfPage* page = AddPdfPage(writer, 200, 100);
    PdfPage* kept = AddPdfPage(writer, 200, 100);
    PdfWatermark* watermark = PixelWatermark(writer);
    PdfWatermarkForm* form = FormOf(writer, watermark);
    ASSERT_NE(form, nullptr);

    // The error reports the missing writer, yet the page is gone afterwards: ending it again with
    // the right writer gives the same code, this time because the handle is dead.
    EXPECT_EQ(EndWritePdfPage(nullptr, page), PDF_ERR_INVALID_ARGUMENT);
    FreeWatermarkAndFormXObject(nullptr, watermark, form);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_ERR_INVALID_ARGUMENT);
    // The writer and the page are both live here, so the refusal can only come from the watermark.
    // The call that freed it returns nothing, which makes this the way to see its effect.
    EXPECT_EQ(AddImageWatermarkToPage(writer, kept, watermark, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(EndWritePdfPage(writer, kept), PDF_OK);
    const std::string bytes = FinishInMemory(writer);
    EXPECT_EQ(CheckPdfBytes(bytes), "");
    // Only the kept page counts; the one given back without a writer was destroyed and not
    // written.
    EXPECT_EQ(PageCount(bytes), 1);
    ReleasePdf(writer);
}

// Pages never ended and watermarks never freed go with their writer, whether its document was finished
// or not. The leak detector checks it when the test ends.
TEST(HandleSafety, ReleaseFreesWhatTheWriterStillHolds) {
    for (bool finished : {false, true}) {
        PdfWriter* writer = MemoryWriter();
        ASSERT_NE(writer, nullptr);
        // The page handle is not kept, so the test has no means of ending the page and only the
        // writer can free it. It has content, unlike the next one, so that what belongs to a page
        // is covered too.
        EXPECT_EQ(AddPathToPage(writer, AddPdfPage(writer, 200, 100), kPath), PDF_OK);
        EXPECT_NE(AddPdfPage(writer, 300, 100), nullptr);
        // One watermark has a form and the next has none, since a writer may be released holding
        // either.
        EXPECT_NE(FormOf(writer, PixelWatermark(writer)), nullptr);
        EXPECT_NE(PixelWatermark(writer), nullptr);
        if (finished)
            FinishInMemory(writer);
        ReleasePdf(writer);
    }
}
