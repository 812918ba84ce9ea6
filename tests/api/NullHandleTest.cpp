/*
 * Calls the library's exports with null handles and null inputs and compares what each gives back
 * with one fixed result. The first test has no writer at all, the second a real writer without a
 * page, and the third goes through the reading and assembling exports. Most calls must be refused
 * with PDF_ERR_INVALID_ARGUMENT, but a few must report PDF_OK or hand back a null pointer, and
 * callers may build on that difference. The release calls return nothing, so for them the check is
 * that the test runs on.
 */
#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

#include <cstring>

// What every export does with null handles: the documented result, and nothing else.
TEST(NullHandles, WriterExportsGiveTheirDocumentedResults) {
    // Starts at -1 so that a later PDF_OK shows that the export itself stored a code.
    int result = -1;
    EXPECT_EQ(EndPdfFile(nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(GetPdfStream(nullptr, nullptr, nullptr), PDF_ERR_INVALID_ARGUMENT);
    ReleasePdf(nullptr);
    EXPECT_EQ(AddPdfPage(nullptr, 10, 10), nullptr);
    // Unlike its neighbours this one accepts null. AddPdfPage gives null for a null writer, so the
    // nested call EndWritePdfPage(writer, AddPdfPage(...)) passes that null straight on and
    // reports no error.
    EXPECT_EQ(EndWritePdfPage(nullptr, nullptr), PDF_OK);
    EXPECT_EQ(SetPdfPageRotate(nullptr, nullptr, 90), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddDIBToPage(nullptr, nullptr, "{}", nullptr, 0, 0), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddImageToPage(nullptr, nullptr, "{}", nullptr, 0, 0), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(CreatePageFromImageDIB(nullptr, nullptr, 1, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(CreatePageFromImageFile(nullptr, nullptr, 1, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(CreatePageFromImageFileStream(nullptr, nullptr, 1, nullptr), PDF_ERR_INVALID_ARGUMENT);
    // Even without a writer the caller gets a string, an empty one, and can print it without a
    // null check.
    ASSERT_NE(GetColourClusterErrorString(nullptr), nullptr);
    EXPECT_STREQ(GetColourClusterErrorString(nullptr), "");
    EXPECT_EQ(AddTextToPage(nullptr, nullptr, "{}", nullptr, 0, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddPathToPage(nullptr, nullptr, "{}"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(RegisterFontFromFileStream(nullptr, nullptr, 0, "x"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SetTextWatermark(nullptr, "{}", nullptr, 0, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SetImageWatermark(nullptr, "{}", nullptr, 0), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(RemoveWatermark(nullptr), PDF_ERR_INVALID_ARGUMENT);
    // The two results differ here: the returned pointer is null while the code says PDF_OK. A
    // caller has to test the pointer, since the code alone does not show that there is no
    // watermark.
    EXPECT_EQ(NewImageWatermark(nullptr, "{}", nullptr, 0, &result), nullptr);
    EXPECT_EQ(result, PDF_OK);
    // Set back to -1, or the PDF_OK left by the call before would satisfy the next check.
    result = -1;
    EXPECT_EQ(NewWatermarkFormXObject(nullptr, nullptr, &result), nullptr);
    EXPECT_EQ(result, PDF_OK);
    EXPECT_EQ(AddImageWatermarkToPage(nullptr, nullptr, nullptr, nullptr), PDF_OK);
    FreeWatermarkAndFormXObject(nullptr, nullptr, nullptr);
    EXPECT_EQ(AddAnnotationToPage(nullptr, nullptr, "{}"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddAnnotationForNextPage(nullptr), PDF_ERR_INVALID_ARGUMENT);
}

TEST(NullHandles, PageExportsWithAWriterButNoPage) {
    int result = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", nullptr, &result);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(EndWritePdfPage(writer, nullptr), PDF_OK);
    EXPECT_EQ(SetPdfPageRotate(writer, nullptr, 90), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddPathToPage(writer, nullptr, "{}"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(CreatePageFromImageDIB(writer, nullptr, 1, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddImageWatermarkToPage(writer, nullptr, nullptr, nullptr), PDF_OK);
    // With a writer but no annotation waiting there is nothing to do, which counts as success; the
    // null writer above is refused. RemoveWatermark makes the same distinction when no watermark
    // was set.
    EXPECT_EQ(AddAnnotationForNextPage(writer), PDF_OK);
    EXPECT_EQ(RemoveWatermark(writer), PDF_OK);
    EXPECT_STREQ(GetColourClusterErrorString(writer), "");
    ReleasePdf(writer);
}

TEST(NullHandles, ReadingExportsRefuseMissingInputs) {
    EXPECT_EQ(GetPDFFilePageCount(nullptr, nullptr, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(GetPDFStreamPageCount(nullptr, 0, nullptr, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadPdfPages(nullptr, 0, 0, 1, 72, "x%d.png", nullptr, 80), PDF_ERR_INVALID_ARGUMENT);
    // The input and the trailing arguments are null together, so the code does not tell which of
    // them was refused.
    EXPECT_EQ(ReadPdfPageFromFile(nullptr, 24, 0, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadPdfPageFromFileStream(nullptr, 24, 0, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadPdfPageFromFileEx(nullptr, 24, 0, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadPdfPageFromFileStreamEx(nullptr, 24, 0, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadAllPdfPageFromFile(nullptr, 24, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadAllPdfPageFromFileStream(nullptr, 24, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadAllPdfPageFromFileEx(nullptr, 24, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ReadAllPdfPageFromFileStreamEx(nullptr, 24, 72, nullptr, nullptr, nullptr, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PDFCore_CreateDocument(nullptr, "{}"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PDFCore_MergePdfPages(nullptr, "a.pdf", nullptr, -1), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PDFCore_WriteDocument(nullptr, "a.pdf", 0), PDF_ERR_INVALID_ARGUMENT);
    PDFCore_Destroy(nullptr);
}
