/*
 * Tests how image and text watermarks end up in finished PDFs. The tests drive a writer, mostly
 * through Write, which finishes the document in memory, checks it with outside tools and returns
 * it as a Document. Assertions then read resources and content streams through QpdfObjects, or
 * render the file and look at its pixels. Log messages go to the process-wide HostMessages list,
 * so a count over it includes what earlier tests left there unless the test clears it first.
 */
#include "../api/WriterHarness.h"
#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"
#include "WatermarkFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace {

const char* const kLetter = R"({"pageType": 6})"; // 612 x 792
// The 4 x 2 size matters: it is the form size expected when a watermark gives no usable size of
// its own.
const std::string kRedPng = SolidPng(4, 2, 255, 0, 0, 255);
// Compared byte for byte, line ending included, so a change in the writer's spacing or key order
// breaks the tests that search for it.
const char* const kArtifact = "/Artifact<</Subtype/Watermark/Type/Pagination>>BDC\r\n";

struct Document {
    int result = -1;
    std::string bytes, path;
    // Keeps the file at path alive as long as the Document, since tests run tools on it after
    // Write has returned.
    std::unique_ptr<kpdftest::TempFolder> folder;
    std::unique_ptr<QpdfObjects> objects;

    // Takes the page straight from the root's /Kids, so it expects a flat page tree. Content goes
    // through PageContents instead, which also walks nested nodes.
    const Json::Value& PageObject(int index) const {
        const Json::Value& pages = objects->Object(objects->Root()["/Pages"].asString());
        return objects->Object(pages["/Kids"][index].asString());
    }
    int PageCount() const { return objects->Object(objects->Root()["/Pages"].asString())["/Count"].asInt(); }
    std::string Content(int index) const {
        // The streams are joined in /Contents order with nothing put between them, so positions in
        // the result follow painting order.
        std::string all;
        for (const std::string& stream : objects->PageContents(path, index))
            all += stream;
        return all;
    }
    // The form XObjects a page names, as object references.
    std::vector<std::string> Forms(int index) const {
        std::vector<std::string> forms;
        // Both dictionaries are expected inside the page itself, as no reference is followed here.
        // A page without XObjects gives an empty list, and names that do not start with /Fm are
        // left out.
        const Json::Value& xobjects = PageObject(index)["/Resources"]["/XObject"];
        for (const std::string& name : xobjects.getMemberNames())
            if (name.rfind("/Fm", 0) == 0)
                forms.push_back(xobjects[name].asString());
        return forms;
    }
};

// A writer with the configuration; `work` drives it; the document is finished and checked.
Document Write(const char* config, const std::function<int(PdfWriter*)>& work) {
    Document document;
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    // EXPECT, because ASSERT can be used only in functions that return void.
    EXPECT_NE(writer, nullptr);
    document.result = work(writer);
    // The bytes have to be taken before the writer is released.
    document.bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    document.folder = std::make_unique<kpdftest::TempFolder>();
    document.path = document.folder->Path("watermarked.pdf");
    kpdftest::WriteFile(document.path, document.bytes);
    // A complaint is recorded as a failure, but the Document is still returned and the test's own
    // checks go on.
    EXPECT_EQ(kpdftest::CheckPdf(document.path), "");
    document.objects = std::make_unique<QpdfObjects>(document.bytes);
    return document;
}

Document ImagePagesWithImageWatermark(const std::string& json, int pages = 1, const char* config = kLetter) {
    return Write(config, [&](PdfWriter* writer) {
        // Set before the pages are added, because a watermark applies to the pages written after
        // it.
        EXPECT_EQ(SetImageWatermark(writer, json.c_str(),
                                    reinterpret_cast<const unsigned char*>(kRedPng.data()), kRedPng.size()),
                  PDF_OK);
        return AddImagePages(writer, std::vector<std::string>(pages, WhiteDib(8, 8)));
    });
}

std::vector<int> Box(const Json::Value& form) {
    std::vector<int> box;
    // asInt drops a fraction, so boxes are compared in whole points.
    for (const Json::Value& value : form["/BBox"])
        box.push_back(value.asInt());
    return box;
}

// The "cm" line the watermark was placed with.
std::string PlacementLine(const std::string& content) {
    const size_t artifact = content.find(kArtifact);
    if (artifact == std::string::npos)
        return "<no artifact>";
    // Finds the first cm after the artifact begins, then goes back to the line break before it.
    // From "q\r\n1 0 0 1 206 371 cm\r\n" this cuts "1 0 0 1 206 371 cm", without the line ending.
    const size_t cm = content.find(" cm\r\n", artifact);
    const size_t start = content.rfind("\r\n", cm) + 2;
    return content.substr(start, cm + 3 - start);
}

} // namespace

TEST(Watermarks, PlacementsFollowThePositionAndRotation) {
    // Type 1 centres on the 612 x 792 page: (612 - 200) / 2 = 206 and (792 - 50) / 2 = 371. Turned
    // by 90, the form's centre (100, 25) lands on x = 25 + 281 = 306 and y = -100 + 496 = 396,
    // still the middle of the page. Type 0 puts the form's origin at xpos and ypos, even when
    // turned. Without a positionType those two are ignored and the form sits at 0 0, while 3
    // centres as 1 does.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"imageWidth": 200, "imageHeight": 50, "positionType": 1})", "1 0 0 1 206 371 cm"},
        {R"({"imageWidth": 200, "imageHeight": 50, "positionType": 1, "rotate": 90})", "0 -1 1 0 281 496 cm"},
        {R"({"imageWidth": 200, "imageHeight": 50, "positionType": 0, "xpos": 100, "ypos": 100})",
         "1 0 0 1 100 100 cm"},
        {R"({"imageWidth": 200, "imageHeight": 50, "positionType": 0, "xpos": 10, "ypos": 20, "rotate": 180})",
         "-1 -0 0 -1 10 20 cm"},
        {R"({"imageWidth": 200, "imageHeight": 50, "xpos": 100, "ypos": 100})", "1 0 0 1 0 0 cm"},
        {R"({"imageWidth": 200, "imageHeight": 50, "positionType": 3, "xpos": 100, "ypos": 100})",
         "1 0 0 1 206 371 cm"},
    };
    for (const auto& [json, expected] : cases) {
        const Document document = ImagePagesWithImageWatermark(json);
        ASSERT_EQ(document.result, PDF_OK) << json;
        // The operands are compared as text, so the way numbers are written counts too, down to
        // the "-0" of the half turn.
        EXPECT_EQ(PlacementLine(document.Content(0)), expected) << json;
    }
}

// The colour of an Adobe RGB sample in sRGB as LittleCMS makes it (relative colorimetric), by PIL.
std::vector<int> ManagedColour(const std::string& profilePath, int r, int g, int b) {
    // The script sees the profile path as sys.argv[1] and the three components as sys.argv[2:5].
    // It prints the converted pixel as three numbers.
    const auto converted = kpdftest::Run(
        "/usr/bin/python3 -c 'import sys; from PIL import Image, ImageCms; "
        "t = ImageCms.buildTransform(sys.argv[1], ImageCms.createProfile(\"sRGB\"), \"RGB\", \"RGB\", 1); "
        "print(*ImageCms.applyTransform(Image.new(\"RGB\", (1, 1), tuple(map(int, sys.argv[2:5]))), "
        "t).getpixel((0, 0)))' " +
        kpdftest::Quote(profilePath) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
        std::to_string(b));
    // If Python or a module is missing, the output does not start with a number and the values
    // stay -1, which the caller tests for.
    std::vector<int> colour(3, -1);
    std::sscanf(converted.output.c_str(), "%d %d %d", &colour[0], &colour[1], &colour[2]);
    return colour;
}

// The colour at the middle of page 1, rendered by poppler (which manages ICCBased colours).
std::vector<int> MiddleColour(const std::string& pdfPath) {
    kpdftest::TempFolder folder;
    // At 72 dpi a pixel is a point. The crop covers x 300 to 311 and y 390 to 401, inside the
    // centred 200 x 50 watermark, which spans 206 to 406 and 371 to 421.
    kpdftest::Run("pdftoppm -r 72 -f 1 -l 1 -singlefile -x 300 -y 390 -W 12 -H 12 " +
                  kpdftest::Quote(pdfPath) + " " + kpdftest::Quote(folder.Path("middle")));
    const std::string ppm = kpdftest::ReadFile(folder.Path("middle.ppm"));
    // A failed render leaves no file, which reads as empty; the caller's size check then stops the
    // test.
    if (ppm.size() < 3)
        return {};
    // A PPM ends with its samples, so the last three bytes are the last pixel and the header needs
    // no parsing.
    const std::string last = ppm.substr(ppm.size() - 3); // a pixel well inside the watermark
    return {uint8_t(last[0]), uint8_t(last[1]), uint8_t(last[2])};
}

// A picture with an ICC profile (a real Adobe RGB one) keeps it: ICCBased, shown as LittleCMS shows the
// colours, in ordinary and archival output (the profile is of version 2, which PDF/A-1 takes).
TEST(Watermarks, APictureKeepsItsIccProfile) {
    const std::string profilePath = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    const std::string png = WithIccProfile(SolidPng(4, 2, 40, 160, 90, 255), kpdftest::ReadFile(profilePath));
    const std::vector<int> managed = ManagedColour(profilePath, 40, 160, 90);
    // Stops here when the reference colour could not be computed, as the comparisons below would
    // mean nothing.
    ASSERT_GE(managed[0], 0);
    for (const char* config : {kLetter, R"({"pageType": 6, "pdfOutputType": 2})"}) {
        const Document document = Write(config, [&](PdfWriter* writer) {
            EXPECT_EQ(SetImageWatermark(writer,
                                        R"({"imageWidth": 200, "imageHeight": 50, "positionType": 1})",
                                        reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                      PDF_OK);
            return AddImagePages(writer, {WhiteDib(8, 8)});
        });
        ASSERT_EQ(document.result, PDF_OK) << config;
        const auto forms = document.Forms(0);
        ASSERT_EQ(forms.size(), 1u) << config;
        // qpdf's JSON gives a reference as a string, so this accepts a value stored in place as
        // well as one stored as its own object. The written return type keeps the result a
        // reference instead of a copy.
        const auto direct = [&](const Json::Value& value) -> const Json::Value& {
            return value.isString() ? document.objects->Object(value.asString()) : value;
        };
        const Json::Value& xobjects =
            direct(direct(document.objects->Object(forms[0])["/Resources"])["/XObject"]);
        ASSERT_EQ(xobjects.size(), 1u) << config;
        const Json::Value& image = direct(xobjects[xobjects.getMemberNames()[0]]);
        ASSERT_EQ(image["/ColorSpace"][0].asString(), "/ICCBased") << config;
        // /N is the number of colour components of the profile, 3 for RGB.
        EXPECT_EQ(document.objects->Object(image["/ColorSpace"][1].asString())["/N"].asInt(), 3) << config;
        const std::vector<int> shown = MiddleColour(document.path);
        ASSERT_EQ(shown.size(), 3u) << config;
        int plainDifference = 0;
        for (int c = 0; c < 3; ++c) {
            // The two sides come from different programs, so a difference of up to 3 levels is
            // accepted.
            EXPECT_NEAR(shown[c], managed[c], 3) << config << ", component " << c;
            plainDifference =
                std::max(plainDifference, std::abs(shown[c] - std::vector<int>{40, 160, 90}[c]));
        }
        // If the profile hardly changed this colour, a file that ignored it would pass the check
        // above as well. At least one component must therefore lie more than 10 levels from the
        // raw 40, 160, 90.
        EXPECT_GT(plainDifference, 10) << config << ": taken as sRGB, the colour would be another";
    }
}

TEST(Watermarks, ThePaintingIsAnArtifactAroundOneFormPaintedOnEveryPage) {
    const Document document = ImagePagesWithImageWatermark(R"({"imageWidth": 20, "imageHeight": 10})", 3);
    ASSERT_EQ(document.PageCount(), 3);
    const std::vector<std::string> forms = document.Forms(0);
    ASSERT_EQ(forms.size(), 1u);
    for (int page = 0; page < 3; ++page) {
        // References are compared, not contents: the same ones on the three pages mean that the
        // form is stored once and shared.
        EXPECT_EQ(document.Forms(page), forms) << page;
        const std::string content = document.Content(page);
        const size_t artifact = content.find(kArtifact);
        ASSERT_NE(artifact, std::string::npos) << content;
        // The comparison runs to the end of the content, so it also shows that nothing is painted
        // after the watermark.
        EXPECT_EQ(content.substr(artifact + std::string(kArtifact).size()),
                  "q\r\n1 0 0 1 0 0 cm\r\n/Fm1 Do\r\nQ\r\nEMC\r\n");
    }
    const Json::Value& form = document.objects->Object(forms[0]);
    EXPECT_EQ(Box(form), (std::vector<int>{0, 0, 20, 10}));
}

TEST(Watermarks, OpacityIsAGraphicStateExceptInArchivalOutputOfTheFirstPart) {
    const Document translucent = ImagePagesWithImageWatermark(R"({"opacity": 0.3})");
    // The state is set after the q, so the Q at the end of the watermark takes it back and the
    // opacity does not reach other content.
    EXPECT_NE(translucent.Content(0).find(std::string(kArtifact) + "q\r\n/GS1 gs\r\n"), std::string::npos);
    const Json::Value& state =
        translucent.objects->Object(translucent.PageObject(0)["/Resources"]["/ExtGState"]["/GS1"].asString());
    // /CA is the opacity for strokes and /ca the one for fills and images; both carry the value
    // given.
    EXPECT_EQ(state["/CA"].asDouble(), 0.3);
    EXPECT_EQ(state["/ca"].asDouble(), 0.3);
    EXPECT_FALSE(state.isMember("/BM"));
    // Output type 2 is PDF/A-1, which has no transparency, so neither the gs operator nor the
    // opacity value may appear.
    const Document archival =
        ImagePagesWithImageWatermark(R"({"opacity": 0.3})", 1, R"({"pageType": 6, "pdfOutputType": 2})");
    EXPECT_EQ(archival.Content(0).find(" gs"), std::string::npos);
    EXPECT_EQ(archival.bytes.find("/ca 0.3"), std::string::npos);
}

TEST(Watermarks, ImageSizesAreWholeAndFallBackToThePicture) {
    // One missing or zero size discards both: 0 x 50 and a lone width of 100 each give the
    // picture's own 4 x 2. The centring checked at the end still counts with 0 and 50, so it
    // expects (612 - 0) / 2 = 306 and (792 - 50) / 2 = 371.
    const std::pair<std::string, std::vector<int>> cases[] = {
        {R"({"imageWidth": 100.9, "imageHeight": 50})", {100, 50}},
        {R"({"imageWidth": 0, "imageHeight": 50, "positionType": 1})", {4, 2}},
        {R"({"imageWidth": 100})", {4, 2}},
    };
    for (const auto& [json, box] : cases) {
        const Document document = ImagePagesWithImageWatermark(json);
        const auto forms = document.Forms(0);
        ASSERT_EQ(forms.size(), 1u) << json;
        const Json::Value& bbox = document.objects->Object(forms[0])["/BBox"];
        EXPECT_EQ(bbox[2].asInt(), box[0]) << json;
        EXPECT_EQ(bbox[3].asInt(), box[1]) << json;
    }
    // The centring keeps the sizes given (0 and 50), not the picture's.
    EXPECT_EQ(PlacementLine(
                  ImagePagesWithImageWatermark(R"({"imageWidth": 0, "imageHeight": 50, "positionType": 1})")
                      .Content(0)),
              "1 0 0 1 306 371 cm");
}

TEST(Watermarks, SettingRemovingAndReplacingTheWriterWideWatermark) {
    const auto png = reinterpret_cast<const unsigned char*>(kRedPng.data());
    // The calls to AddImagePages make pages 0 to 4, each with the watermark in force at that
    // moment: set, removed, replaced by unreadable settings, set, and set once more. The order of
    // the calls is what the page indexes below stand for.
    const Document document = Write(kLetter, [&](PdfWriter* writer) {
        EXPECT_EQ(SetImageWatermark(writer, "{}", png, kRedPng.size()), PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        EXPECT_EQ(RemoveWatermark(writer), PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        EXPECT_EQ(SetImageWatermark(writer, "{}", png, kRedPng.size()), PDF_OK);
        // Unreadable settings return PDF_OK yet leave the writer with no watermark, not with the
        // one set just before; page 2 must have no form.
        EXPECT_EQ(SetImageWatermark(writer, "not json", png, kRedPng.size()), PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        EXPECT_EQ(SetImageWatermark(writer, "{}", png, kRedPng.size()), PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        // The same picture and settings as the watermark still in force, which must nevertheless
        // give page 4 a form object of its own.
        EXPECT_EQ(SetImageWatermark(writer, "{}", png, kRedPng.size()), PDF_OK);
        return AddImagePages(writer, {WhiteDib(8, 8)});
    });
    ASSERT_EQ(document.PageCount(), 5);
    EXPECT_EQ(document.Forms(0).size(), 1u);
    EXPECT_TRUE(document.Forms(1).empty());
    EXPECT_TRUE(document.Forms(2).empty());
    ASSERT_EQ(document.Forms(3).size(), 1u);
    // A watermark set again is a new one: its form is a new object.
    EXPECT_NE(document.Forms(3), document.Forms(0));
    EXPECT_NE(document.Forms(4), document.Forms(3));
}

TEST(Watermarks, BadInputGivesItsResultAndNeverAWrongPage) {
    const unsigned char notPng[] = "GIF89a not a png at all";
    const Document document = Write(kLetter, [&](PdfWriter* writer) {
        EXPECT_EQ(SetImageWatermark(writer, "{}", nullptr, 0), PDF_ERR_INVALID_ARGUMENT);
        // Neither font bytes nor a font name is given, so there is no face to set the text in.
        EXPECT_EQ(SetTextWatermark(writer, R"({"content": "x"})", nullptr, 0, nullptr),
                  PDF_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(SetTextWatermark(writer, R"({"content": "x"})", notPng, sizeof notPng, nullptr),
                  PDF_ERR_INVALID_ARGUMENT);
        // Settings without content, or settings that are no JSON object, are no error for the
        // caller, but they set no watermark: page 0 is expected to have no form.
        EXPECT_EQ(SetTextWatermark(writer, R"({"fontSize": 12})", nullptr, 0, "DejaVu Sans"), PDF_OK);
        EXPECT_EQ(SetTextWatermark(writer, "[1, 2]", nullptr, 0, "DejaVu Sans"), PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        // Bytes that are not a PNG are refused when they are given, so later pages are still written.
        EXPECT_EQ(SetImageWatermark(writer, R"({"rotate": "x", "color": [1, 2], "positionType": 1.5})",
                                    notPng, sizeof notPng),
                  PDF_ERR_IMAGE_LOAD);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        int code = -1;
        EXPECT_EQ(NewImageWatermark(writer, "{}", nullptr, 0, &code), nullptr);
        EXPECT_EQ(code, PDF_ERR_INVALID_ARGUMENT);
        // The settings are read before the picture: broken JSON gives null with PDF_OK, although
        // these bytes would be refused as an image.
        EXPECT_EQ(NewImageWatermark(writer, "{", notPng, sizeof notPng, &code), nullptr);
        EXPECT_EQ(code, PDF_OK);
        EXPECT_EQ(NewImageWatermark(writer, "{}", notPng, sizeof notPng, &code), nullptr);
        EXPECT_EQ(code, PDF_ERR_IMAGE_LOAD);
        // A truncated PNG is no PNG either: its header alone does not make a picture.
        const std::string png = SolidPng(4, 4, 255, 0, 0, 255);
        // The 20 bytes cut off are the 12 of IEND, the 4 of the IDAT CRC and the last 4 of the
        // compressed data, so the header is intact but the picture is incomplete.
        EXPECT_EQ(NewImageWatermark(writer, "{}", reinterpret_cast<const unsigned char*>(png.data()),
                                    png.size() - 20, &code),
                  nullptr);
        EXPECT_EQ(code, PDF_ERR_IMAGE_LOAD);
        PdfPage* page = AddPdfPage(writer, 100, 100);
        // A null watermark is accepted and paints nothing.
        EXPECT_EQ(AddImageWatermarkToPage(writer, page, nullptr, nullptr), PDF_OK);
        EndWritePdfPage(writer, page);
        return PDF_OK;
    });
    // Both image pages (no watermark) and the host's page.
    EXPECT_EQ(document.PageCount(), 3);
    EXPECT_TRUE(document.Forms(0).empty());
    EXPECT_TRUE(document.Forms(1).empty());
    // Three inputs get as far as the picture and are refused there: the one given to
    // SetImageWatermark, and the garbage and the truncated PNG given to NewImageWatermark. The
    // list is not cleared first, so the count of 3 holds as long as no earlier test in the process
    // logs such a line.
    const auto refused =
        std::count_if(HostMessages().begin(), HostMessages().end(), [](const std::string& line) {
            return line.find("Image watermark refused: the") != std::string::npos;
        });
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(std::count(HostMessages().begin(), HostMessages().end(), "WriteWatermarkToPage failed! \n"), 0);
}

// Readers open no PDF without pages, so a document that ends without any gets one blank page.
TEST(Watermarks, ADocumentWhosePagesAllFailedStillOpens) {
    // Cleared so that the message looked for at the end can come only from this test.
    HostMessages().clear();
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{\"pageType\": 6}", RecordHostMessage, &code);
    ASSERT_NE(writer, nullptr);
    // Empty text returns PDF_OK but sets nothing; the log message is the sign of it.
    EXPECT_EQ(SetTextWatermark(writer, R"({"content": ""})", nullptr, 0, "DejaVu Sans"), PDF_OK);
    // The one page offered fails, so the document reaches its end with no page written.
    EXPECT_EQ(AddImagePages(writer, {"not a bitmap"}), PDF_ERR_IMAGE_LOAD);
    const std::string bytes = FinishInMemory(writer, &code);
    ReleasePdf(writer);
    EXPECT_EQ(code, PDF_OK);
    EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "");
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("blank.pdf"), bytes);
    const std::string info = kpdftest::Run("pdfinfo " + kpdftest::Quote(folder.Path("blank.pdf"))).output;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // The blank page takes the size from the configuration, here page type 6.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(std::find(HostMessages().begin(), HostMessages().end(),
                        "Text watermark not set: its \"content\" is empty\n"),
              HostMessages().end());
}

TEST(Watermarks, HostHeldWatermarksPaintTheirOwnForm) {
    const std::string bluePng = SolidPng(6, 3, 0, 0, 255, 255);
    const Document document = Write("{}", [&](PdfWriter* writer) {
        // A writer-wide watermark with its form made must not stand in for the host's one.
        EXPECT_EQ(SetImageWatermark(writer, R"({"imageWidth": 30, "imageHeight": 30})",
                                    reinterpret_cast<const unsigned char*>(kRedPng.data()), kRedPng.size()),
                  PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        int code = -1;
        PdfWatermark* held =
            NewImageWatermark(writer, R"({"imageWidth": 60, "imageHeight": 30, "positionType": 1})",
                              reinterpret_cast<const unsigned char*>(bluePng.data()), bluePng.size(), &code);
        EXPECT_EQ(code, PDF_OK);
        // Made once by the host and passed in for both pages, so that they can share it.
        PdfWatermarkForm* form = NewWatermarkFormXObject(writer, held, &code);
        EXPECT_NE(form, nullptr);
        // Each page paints the held watermark twice, with the ready form and with null, and so
        // names two forms.
        for (int i = 0; i < 2; ++i) {
            PdfPage* page = AddPdfPage(writer, 200, 100);
            EXPECT_EQ(AddImageWatermarkToPage(writer, page, held, form), PDF_OK);
            EXPECT_EQ(AddImageWatermarkToPage(writer, page, held, nullptr), PDF_OK);
            EndWritePdfPage(writer, page);
        }
        // Both are freed before the document is finished. The pages must still find their forms in
        // the file, which the /BBox lookups below depend on.
        FreeWatermarkAndFormXObject(writer, held, form);
        return PDF_OK;
    });
    ASSERT_EQ(document.PageCount(), 3);
    const auto first = document.Forms(1), second = document.Forms(2);
    // Two forms and not three: the writer-wide watermark is not added to pages the host makes
    // itself.
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // The held form is shared; a null form makes one for that call.
    int shared = 0;
    for (const auto& reference : first)
        shared += std::count(second.begin(), second.end(), reference);
    // The one reference found on both pages is the held form; the forms made for a null argument
    // differ from call to call.
    EXPECT_EQ(shared, 1);
    for (const auto& reference : first)
        EXPECT_EQ(document.objects->Object(reference)["/BBox"][2].asInt(), 60);
    EXPECT_NE(document.Forms(0), std::vector<std::string>{first[0]});
    // Centred on the host's 200 x 100 page: (200 - 60) / 2 = 70 and (100 - 30) / 2 = 35.
    EXPECT_EQ(PlacementLine(document.Content(1)), "1 0 0 1 70 35 cm");
}

TEST(Watermarks, TextWatermarksAreSetInTheirFont) {
    const Document document = Write(kLetter, [&](PdfWriter* writer) {
        // The fraction in the font size is meant to survive: 60.7 must reach the Tf operator. A
        // colour component of 255 becomes 1 in the rg operator.
        EXPECT_EQ(SetTextWatermark(writer, R"({"content": "DRAFT", "fontSize": 60.7, "color": [255, 0, 0],
                                    "positionType": 1, "rotate": 45})",
                                   nullptr, 0, "DejaVu Sans"),
                  PDF_OK);
        return AddImagePages(writer, {WhiteDib(8, 8), WhiteDib(8, 8)});
    });
    ASSERT_EQ(document.PageCount(), 2);
    const auto forms = document.Forms(0);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(document.Forms(1), forms);
    const Json::Value& form = document.objects->Object(forms[0]);
    // The form of a text watermark is as large as the page, not as the text.
    EXPECT_EQ(Box(form), (std::vector<int>{0, 0, 612, 792}));
    const std::string stream = kpdftest::StreamData(document.path, std::stoi(forms[0]));
    // A result of 0 from rfind with position 0 means that the stream starts with exactly this
    // text.
    EXPECT_EQ(stream.rfind("q\r\nBT\r\n1 0 0 rg\r\n", 0), 0u) << stream;
    EXPECT_NE(stream.find(" 60.7 Tf\r\n"), std::string::npos) << stream;
    // The text matrix is expected to be plain even though the settings ask for centring and a turn
    // of 45.
    EXPECT_NE(stream.find("1 0 0 1 0 0 Tm\r\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("ET\r\nQ\r\n"), std::string::npos) << stream;
    // MuPDF keeps the turned line whole when it extracts text.
    const auto text = kpdftest::Run("mutool draw -q -F txt " + kpdftest::Quote(document.path) + " 1");
    EXPECT_NE(text.output.find("DRAFT"), std::string::npos) << text.output;
}

// A watermark's text is shaped and falls back like a text item: Arabic joins in its own face, the CJK
// characters DejaVu Sans lacks come from a face that has them, and the text reads back.
TEST(Watermarks, TextWatermarksAreShapedAndFallBack) {
    // The text goes into the JSON as it is, which works because it holds no quotes or backslashes.
    const std::string text = "مسودة DRAFT 草稿";
    const Document document = Write(kLetter, [&](PdfWriter* writer) {
        EXPECT_EQ(
            SetTextWatermark(writer,
                             (R"({"content": ")" + text + R"(", "fontSize": 40, "positionType": 1})").c_str(),
                             nullptr, 0, "DejaVu Sans"),
            PDF_OK);
        return AddImagePages(writer, {WhiteDib(8, 8)});
    });
    const auto fonts = kpdftest::Run("pdffonts " + kpdftest::Quote(document.path)).output;
    // The name of a CJK face in the font list shows that the fallback took place.
    EXPECT_NE(fonts.find("CJK"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts; // every font embedded, as a subset, with a map
    std::string extracted =
        kpdftest::Run("pdftotext -enc UTF-8 " + kpdftest::Quote(document.path) + " -").output;
    // pdftotext puts these direction marks around right-to-left text; they are removed so that the
    // words can be found as plain text.
    for (const std::string mark : {"\u202B", "\u202C"})
        for (size_t at; (at = extracted.find(mark)) != std::string::npos;)
            extracted.erase(at, mark.size());
    // Looked up word by word, because the order of mixed-direction text in the output is not what
    // is tested.
    for (const std::string word : {"مسودة", "DRAFT", "草稿"})
        EXPECT_NE(extracted.find(word), std::string::npos) << word << " in " << extracted;
    const std::string stream = kpdftest::StreamData(document.path, std::stoi(document.Forms(0)[0]));
    // TJ shows an array of glyph strings with position adjustments between them.
    EXPECT_NE(stream.find("] TJ"), std::string::npos) << stream;
}

// Watermarks show where they are placed and nowhere else, in both renderers.
TEST(Watermarks, WatermarkedPagesRenderWithInkWhereTheWatermarkIs) {
    const Document document = Write(kLetter, [&](PdfWriter* writer) {
        EXPECT_EQ(SetImageWatermark(writer, R"({"imageWidth": 200, "imageHeight": 50, "positionType": 1})",
                                    reinterpret_cast<const unsigned char*>(kRedPng.data()), kRedPng.size()),
                  PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(8, 8)}), PDF_OK);
        EXPECT_EQ(SetTextWatermark(writer,
                                   R"({"content": "MMMM", "fontSize": 40, "positionType": 0, "xpos": 100,
                                    "ypos": 100})",
                                   nullptr, 0, "DejaVu Sans"),
                  PDF_OK);
        return AddImagePages(writer, {WhiteDib(8, 8)});
    });
    struct Probe {
        int page, x, y;
        bool ink;
    };
    // Points are in PDF units from the bottom left. On page 0 the watermark covers x 206 to 406
    // and y 371 to 421: (306, 396) is its middle, (210, 375) just inside a corner, (200, 396) just
    // left of it and (306, 430) just above. On page 1 the text starts at (100, 100), so (115, 110)
    // hits the first M and (90, 90) lies just outside.
    const Probe probes[] = {
        {0, 306, 396, true}, {0, 210, 375, true}, {0, 200, 396, false}, {0, 306, 430, false},
        {0, 20, 20, false},  {1, 115, 110, true}, {1, 300, 300, false}, {1, 90, 90, false},
    };
    for (const char* tool : {"pdftoppm", "mutool"}) {
        for (int page = 0; page < 2; ++page) {
            const std::string out = document.folder->Path(std::string(tool) + std::to_string(page) + ".ppm");
            const std::string number = std::to_string(page + 1);
            // pdftoppm adds ".ppm" itself, so those 4 characters are cut from the name it gets;
            // mutool takes the full name.
            const std::string command = std::string(tool) == "pdftoppm"
                                            ? "pdftoppm -r 72 -singlefile -f " + number + " -l " + number +
                                                  " " + kpdftest::Quote(document.path) + " " +
                                                  kpdftest::Quote(out.substr(0, out.size() - 4))
                                            : "mutool draw -q -r 72 -o " + kpdftest::Quote(out) + " " +
                                                  kpdftest::Quote(document.path) + " " + number;
            ASSERT_EQ(kpdftest::Run(command).exitCode, 0) << command;
            std::ifstream file(out, std::ios::binary);
            std::string magic;
            int width = 0, height = 0, maximum = 0;
            file >> magic >> width >> height >> maximum;
            // Exactly one whitespace byte separates the header from the samples. The formatted
            // reads leave it in the stream, and without this step the pixels would be shifted by a
            // byte.
            file.get();
            const std::string pixels{std::istreambuf_iterator<char>(file), {}};
            // Three bytes per pixel; this also makes sure that the offsets computed below lie
            // inside the data.
            ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 3) << tool;
            for (const Probe& probe : probes) {
                if (probe.page != page)
                    continue;
                // PPM rows run from the top and PDF y from the bottom. On a page 792 high, y = 396
                // is row 792 - 1 - 396 = 395, so (306, 396) starts at byte (395 * 612 + 306) * 3 =
                // 726138.
                const size_t offset = (static_cast<size_t>(height - 1 - probe.y) * width + probe.x) * 3;
                // All three components must be high to count as white, since pure red has a full
                // first component. The margin above 240 lets a slightly grey background pass.
                const bool white = static_cast<unsigned char>(pixels[offset]) > 240 &&
                                   static_cast<unsigned char>(pixels[offset + 1]) > 240 &&
                                   static_cast<unsigned char>(pixels[offset + 2]) > 240;
                EXPECT_EQ(!white, probe.ink)
                    << tool << " page " << page << " at " << probe.x << "," << probe.y;
            }
        }
    }
}

namespace {

// Whether a render of page 1 at 72 dpi has a pixel of that colour (within 3 levels).
bool ShowsColour(const std::string& pdf, int red, int green, int blue) {
    kpdftest::TempFolder folder;
    const std::string out = folder.Path("page.ppm");
    // The forced rgb colour space gives three bytes per pixel, which the scan below steps by.
    kpdftest::Run("mutool draw -q -r 72 -c rgb -o " + kpdftest::Quote(out) + " " + kpdftest::Quote(pdf) +
                  " 1");
    const std::string ppm = kpdftest::ReadFile(out);
    // "P6\n<width> <height>\n255\n" and the samples.
    size_t at = 0;
    // Steps past the three header lines. For a missing or empty file find returns npos, and npos +
    // 1 wraps to 0; the test of at below then skips the scan and the answer is false.
    for (int lines = 0; lines < 3 && at != std::string::npos; ++lines)
        at = ppm.find('\n', at) + 1;
    for (size_t i = at; at && i + 2 < ppm.size(); i += 3)
        if (std::abs(uint8_t(ppm[i]) - red) <= 3 && std::abs(uint8_t(ppm[i + 1]) - green) <= 3 &&
            std::abs(uint8_t(ppm[i + 2]) - blue) <= 3)
            return true;
    return false;
}

} // namespace

TEST(Watermarks, TransparentPicturesHaveASoftMaskUnlessThePdfAHasNoTransparency) {
    // Alpha 128 of 255 on white leaves red at 255 and gives green and blue 255 - 128 = 127, the
    // pink expected of the flattened picture.
    const std::string halfRed = SolidPng(4, 2, 255, 0, 0, 128);
    auto write = [&](const char* config) {
        return Write(config, [&](PdfWriter* writer) {
            EXPECT_EQ(SetImageWatermark(writer, "{}", reinterpret_cast<const unsigned char*>(halfRed.data()),
                                        halfRed.size()),
                      PDF_OK);
            return AddImagePages(writer, std::vector<std::string>(1, WhiteDib(8, 8)));
        });
    };
    // Ordinary output and PDF/A-2 (3 and 4) keep the alpha as a soft mask; PDF/A-1 (1 and 2) has no
    // transparency: the picture is flattened onto white, half red becomes pink.
    for (const char* config : {"{}", R"({"pdfOutputType": 3})", R"({"pdfOutputType": 4})"})
        EXPECT_NE(write(config).bytes.find("/SMask"), std::string::npos) << config;
    for (const char* config : {R"({"pdfOutputType": 1})", R"({"pdfOutputType": 2})"}) {
        const Document flattened = write(config);
        EXPECT_EQ(flattened.bytes.find("/SMask"), std::string::npos) << config;
        // The missing mask alone would also fit a picture that simply lost its alpha and stayed
        // pure red, so the rendered colour is checked as well.
        EXPECT_TRUE(ShowsColour(flattened.path, 255, 127, 127)) << config;
    }
}
