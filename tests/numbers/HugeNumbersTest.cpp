/*
 * Puts numbers just past and far past the writable limit into the JSON of paths, texts, images and
 * watermarks and expects the calls to refuse them. The JSON templates mark the number's place with
 * X and With fills it in. Three small wrappers give the page calls one signature, so a single loop
 * can run the table of drawing items. Afterwards the finished document is parsed to see that
 * refused calls left nothing behind.
 */
#include "../api/WriterHarness.h"
#include "../watermarks/WatermarkFixtures.h"
#include "FinishedDocument.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The largest magnitude written is 2^24; just beyond it and far beyond it.
const char* const kWritable = "-16777216";
const char* const kTooLarge[] = {"16777217", "-1e308"};

// The template comes by value, so the caller's text stays as it was. It must hold an X, because
// replace throws when find gives npos, and the first capital X must be the placeholder:
// {"lineWidth": X} with -1e308 becomes {"lineWidth": -1e308}.
std::string With(std::string json, const char* number) {
    return json.replace(json.find('X'), 1, number);
}

const std::string kDib = WhiteDib(2, 2);
const std::string kPng = SolidPng(2, 2, 255, 0, 0, 255);

using DrawingCall = std::function<int(PdfWriter*, PdfPage*, const char*)>;

int Path(PdfWriter* writer, PdfPage* page, const char* json) {
    return AddPathToPage(writer, page, json);
}

int Text(PdfWriter* writer, PdfPage* page, const char* json) {
    return AddTextToPage(writer, page, json, nullptr, 0, "DejaVu Sans");
}

int Placement(PdfWriter* writer, PdfPage* page, const char* json) {
    return AddDIBToPage(writer, page, json, reinterpret_cast<const unsigned char*>(kDib.data()),
                        static_cast<int>(kDib.size()), 0);
}

} // namespace

// An item with a number that cannot be written is refused whole: nothing of it reaches the page.
TEST(HugeNumbers, DrawingItemsHoldingThemAreRefused) {
    const std::pair<DrawingCall, const char*> items[] = {
        {Path, R"({"segments": [[0, 0, 2, false], [X, 10, 0, false]]})"},
        {Path, R"({"lineWidth": X})"},
        {Path, R"({"dashArray": [2, X]})"},
        {Text, R"({"text": "a", "fontSize": X})"},
        {Text, R"({"text": "a", "position": [10, X]})"},
        {Text, R"({"text": "a", "wordSpace": X})"},
        {Placement, R"({"imageWidth": X, "imageHeight": 10})"},
        {Placement, R"({"imageWidth": 10, "imageHeight": 10, "position": [X, 0]})"},
    };
    PdfWriter* writer = NewWriter();
    PdfPage* page = AddPdfPage(writer, 200, 200);
    for (const auto& [draw, item] : items) {
        for (const char* number : kTooLarge)
            EXPECT_EQ(draw(writer, page, With(item, number).c_str()), PDF_ERR_INVALID_ARGUMENT)
                << With(item, number);
        // The same template with a number at the limit must pass, which shows that the refusals
        // come from the number and not from the rest of the JSON.
        EXPECT_EQ(draw(writer, page, With(item, kWritable).c_str()), PDF_OK) << With(item, kWritable);
    }
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    const FinishedDocument file(writer);
    EXPECT_EQ(kpdftest::CheckPdf(file.path), "");
    // Eight items make 24 calls on the one page, 16 refused and 8 accepted, so eight content
    // entries must remain.
    EXPECT_EQ(file.objects->PageContents(file.path).size(), std::size(items));
    EXPECT_EQ(file.bytes.find("16777217"), std::string::npos);
}

TEST(HugeNumbers, WatermarksHoldingThemAreRefused) {
    const auto* png = reinterpret_cast<const unsigned char*>(kPng.data());
    for (const char* number : kTooLarge) {
        // A watermark stays set on its writer, so a new writer for each number keeps the rounds
        // apart.
        PdfWriter* writer = NewWriter();
        // A valid watermark goes in first, so that the refused call has something to replace.
        EXPECT_EQ(SetTextWatermark(writer, R"({"content": "x"})", nullptr, 0, "DejaVu Sans"), PDF_OK);
        EXPECT_EQ(SetTextWatermark(writer,
                                   With(R"({"content": "x", "positionType": 0, "xpos": X})", number).c_str(),
                                   nullptr, 0, "DejaVu Sans"),
                  PDF_ERR_INVALID_ARGUMENT);
        // The refused watermark replaced the one before: the page gets none.
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(2, 2)}), PDF_OK);
        EXPECT_EQ(SetImageWatermark(writer, With(R"({"imageWidth": X, "imageHeight": 2})", number).c_str(),
                                    png, kPng.size()),
                  PDF_ERR_INVALID_ARGUMENT);
        int result = -1;
        EXPECT_EQ(
            NewImageWatermark(writer, With(R"({"opacity": X})", number).c_str(), png, kPng.size(), &result),
            nullptr);
        EXPECT_EQ(result, PDF_ERR_INVALID_ARGUMENT);
        const FinishedDocument file(writer);
        // The one content entry is the image itself; a watermark still in force would have added
        // to it.
        EXPECT_EQ(file.objects->PageContents(file.path).size(), 1u) << number;
    }
}
