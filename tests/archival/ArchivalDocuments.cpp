/*
 * Builds the sample documents that the archival tests check, by splicing JSON strings and handing
 * them to the public writer functions. EveryFeatureDocument drives the rest: it opens a writer
 * from ArchivalConfig, adds two image pages under different watermarks, then a page of text and
 * graphics and a page of annotations, and returns the finished bytes. Font files are read once and
 * shared by all pages and documents of the process. Statuses are checked with EXPECT, so a failed
 * step fails the running test while the document is still completed and the writer released.
 */
#include "ArchivalDocuments.h"

#include "PdfCheck.h"
#include "TempFolder.h"
#include "WatermarkFixtures.h"
#include "WriterHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace archivaltest {

namespace {

// The text is pasted into the JSON unescaped, so it must already be valid inside a JSON string.
// extra goes in after the position array and has to bring its own leading comma. Text("Outlined",
// 50, 600, ", \"renderMode\": 1") ends in "position": [50.000000, 600.000000], "renderMode": 1}.
std::string Text(const std::string& text, double x, double y, const std::string& extra = "") {
    return "{\"text\": \"" + text + "\", \"fontSize\": 14, \"position\": [" + std::to_string(x) + ", " +
           std::to_string(y) + "]" + extra + "}";
}

void AddText(PdfWriter* writer, PdfPage* page, const std::string& json, const char* fontPath,
             const char* name) {
    // A reference into the font cache, so the large font programs are not copied for each line of
    // text.
    const std::string& bytes = FontBytes(fontPath);
    EXPECT_EQ(AddTextToPage(writer, page, json.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size(), name),
              PDF_OK)
        << json;
}

// Each line of text takes the writer down a different font path: TrueType, OpenType CFF, Type 1
// and a CJK collection. TrueType and CFF appear twice, once with characters within Latin-1 and
// once with characters beyond it.
void TextPage(PdfWriter* writer) {
    PdfPage* page = AddPdfPage(writer, 595, 842);
    AddText(writer, page, Text("TrueType: Grüße, déjà vu", 50, 780), kDejaVuSans, "DejaVu");
    AddText(writer, page, Text("Composite TrueType: \\u0416\\u0436 \\u2022 \\u03a9", 50, 750), kDejaVuSans,
            "DejaVu");
    AddText(writer, page, Text("OpenType CFF: Grüße", 50, 720), kTexGyreHeros, "Heros");
    AddText(writer, page, Text("CFF composite: \\u0141\\u0105\\u0107 \\u2022", 50, 690), kTexGyreHeros,
            "Heros");
    AddText(writer, page, Text("Type 1: Grüße, déjà vu", 50, 660), kNimbusSansT1, "NimbusT1");
    AddText(writer, page, Text("CJK: \\u65e5\\u672c\\u8a9e", 50, 630), kNotoSansCjk, "NotoCJK");
    AddText(writer, page, Text("Outlined", 50, 600, ", \"renderMode\": 1, \"strokeColor\": [0, 0, 200, 128]"),
            kDejaVuSans, "DejaVu");
    // Composite glyphs whose components the program holds too, and shaped Arabic.
    AddText(writer, page, Text("Shaped: \\u0645\\u0631\\u062d\\u0628\\u0627 \\u0151\\u01fb", 200, 600),
            kDejaVuSans, "DejaVu");
    // The four points span a rectangle 250 wide and 60 high. Fill and stroke each have an alpha of
    // 100 and the blend mode is Multiply, so this one path asks for transparency in three places,
    // which PDF/A-1 output has to do without.
    EXPECT_EQ(
        AddPathToPage(writer, page,
                      "{\"segments\": [[50, 500, 1, false], [300, 500, 2, false], [300, 560, 2, false], "
                      "[50, 560, 2, true]], \"fillType\": 2, \"fillColor\": [0, 128, 255, 100], "
                      "\"strokeColor\": [255, 0, 0, 100], \"blendMode\": \"Multiply\", \"lineWidth\": 3}"),
        PDF_OK);
    const std::string dib = WhiteDib(40, 30);
    // The "alt" text gives the image a description, which level A demands of a figure.
    EXPECT_EQ(AddDIBToPage(writer, page,
                           "{\"imageWidth\": 120, \"imageHeight\": 90, \"position\": [50, 350], "
                           "\"alt\": \"A white rectangle\", \"fillColor\": [0, 0, 0, 128]}",
                           reinterpret_cast<const unsigned char*>(dib.data()), dib.size(), 0),
              PDF_OK);
    // This watermark is transparent twice over: alpha 128 in the pixels of the PNG and opacity 0.5
    // in its configuration.
    const std::string png = SolidPng(16, 16, 255, 0, 0, 128);
    int code = -1;
    PdfWatermark* watermark = NewImageWatermark(
        writer, "{\"imageWidth\": 100, \"imageHeight\": 100, \"positionType\": 1, \"opacity\": 0.5}",
        reinterpret_cast<const unsigned char*>(png.data()), png.size(), &code);
    EXPECT_EQ(code, PDF_OK);
    EXPECT_EQ(AddImageWatermarkToPage(writer, page, watermark, nullptr), PDF_OK);
    // The watermark belongs to this function, not to the writer-wide setting, so it is freed here
    // once the page has used it, and before the page is ended.
    FreeWatermarkAndFormXObject(writer, watermark, nullptr);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
}

// Puts all annotations into one call, because "popup" refers to another entry by its place in the
// same "annot" array; split over several calls the index would lose its meaning.
void AnnotationPage(PdfWriter* writer, int pdfOutputType) {
    PdfPage* page = AddPdfPage(writer, 595, 842);
    std::string json = "{\"annot\": [";
    const std::vector<std::string> annotations = AnnotationsOfEveryKind(pdfOutputType);
    // The separator goes in front of each entry but the first, so the array has no trailing comma.
    for (size_t i = 0; i < annotations.size(); ++i)
        json += (i ? ", " : "") + annotations[i];
    json += "]}";
    EXPECT_EQ(AddAnnotationToPage(writer, page, json.c_str()), PDF_OK);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
}

} // namespace

// extraKeys is pasted behind the last fixed key and must start with a comma, as in ",
// \"language\": \"de-DE\"". The title holds non-ASCII characters so that the metadata strings are
// tested with them as well.
std::string ArchivalConfig(int pdfOutputType, const std::string& extraKeys) {
    return "{\"pdfOutputType\": " + std::to_string(pdfOutputType) +
           ", \"title\": \"Archival Grüße\", \"author\": \"Kestrel tests\", \"subject\": \"every feature\", "
           "\"keyWords\": \"archive, test\", \"creator\": \"archival tests\", \"producer\": \"kestrelpdf\"" +
           extraKeys + "}";
}

const std::string& FontBytes(const char* path) {
    // Entries of a std::map stay where they are when others are added, so a returned reference
    // remains valid while further fonts are loaded. The cache lives until the process ends.
    static std::map<std::string, std::string> cache;
    auto found = cache.find(path);
    if (found == cache.end())
        found = cache.emplace(path, kpdftest::ReadFile(path)).first;
    // Checked on each call, not just on loading: an empty entry stays in the cache, and every
    // later test that asks for that font fails too, with the path in the message.
    EXPECT_FALSE(found->second.empty()) << path;
    return found->second;
}

std::vector<std::string> AnnotationsOfEveryKind(int pdfOutputType) {
    const std::string strings =
        "\"contents\": \"Café ñ — \\u65e5\\u672c\", \"title\": \"Zoë\", \"subject\": "
        "\"Überprüfung\", \"name\": \"nötig-1\", \"opacity\": 0.5, \"color\": [200, 30, 30]";
    // The order matters: "popup": 13 in the second Text entry is the zero-based index of the Popup
    // entry, which is the last of these fourteen. An entry inserted before it would shift the
    // Popup and break the link; new ones belong after it, as the blocks below do.
    std::vector<std::string> list = {
        "{\"type\": \"Text\", \"rectangle\": [50, 780, 70, 800], \"iconName\": \"Comment\", " + strings + "}",
        "{\"type\": \"Link\", \"rectangle\": [100, 780, 150, 800]}",
        "{\"type\": \"FreeText\", \"rectangle\": [160, 760, 300, 800], \"defaultAppearance\": \"0 0 1 rg "
        "/Helv 12 Tf\", " +
            strings + "}",
        "{\"type\": \"Line\", \"rectangle\": [50, 700, 250, 740], \"line\": [50, 710, 250, 730], "
        "\"borderStyle\": "
        "{\"width\": 2}, " +
            strings + "}",
        "{\"type\": \"Square\", \"rectangle\": [50, 620, 150, 680], \"interiorColor\": [255, 255, 0], " +
            strings + "}",
        "{\"type\": \"Circle\", \"rectangle\": [160, 620, 260, 680], " + strings + "}",
        "{\"type\": \"Highlight\", \"rectangle\": [50, 560, 250, 600], \"quadPoints\": [50, 600, 250, 600, "
        "50, 580, "
        "250, 580], " +
            strings + "}",
        "{\"type\": \"Underline\", \"rectangle\": [50, 520, 250, 560], \"quadPoints\": [50, 560, 250, 560, "
        "50, 540, "
        "250, 540], " +
            strings + "}",
        "{\"type\": \"Squiggly\", \"rectangle\": [50, 480, 250, 520], \"quadPoints\": [50, 520, 250, 520, "
        "50, 500, "
        "250, 500], " +
            strings + "}",
        "{\"type\": \"StrikeOut\", \"rectangle\": [50, 440, 250, 480], \"quadPoints\": [50, 480, 250, 480, "
        "50, 460, "
        "250, 460], " +
            strings + "}",
        "{\"type\": \"Stamp\", \"rectangle\": [300, 600, 450, 660], \"iconName\": \"Approved\", " + strings +
            "}",
        "{\"type\": \"Ink\", \"rectangle\": [300, 500, 450, 580], \"inkList\": [[300, 500, 350, 560, 450, "
        "520]], " +
            strings + "}",
        "{\"type\": \"Text\", \"rectangle\": [300, 420, 320, 440], \"popup\": 13, " + strings + "}",
        "{\"type\": \"Popup\", \"rectangle\": [330, 380, 450, 440], \"open\": false}",
    };
    // Output types 1 and 2 are PDF/A-1, which builds on PDF 1.4; these three subtypes came with
    // PDF 1.5. The list therefore has 14 entries for types 1 and 2, and 17 for types 3 and 4.
    if (pdfOutputType != 1 && pdfOutputType != 2) {
        list.push_back(
            "{\"type\": \"Polygon\", \"rectangle\": [50, 300, 200, 400], \"vertices\": [50, 300, 200, 300, "
            "120, 400], " +
            strings + "}");
        list.push_back(
            "{\"type\": \"PolyLine\", \"rectangle\": [250, 300, 400, 400], \"vertices\": [250, 300, 400, "
            "300, 320, 400], " +
            strings + "}");
        list.push_back("{\"type\": \"Caret\", \"rectangle\": [450, 300, 470, 320], \"symbol\": \"P\", " +
                       strings + "}");
    }
    // Output type 0 gets three more entries, 20 in all; none of the archival types 1 to 4 includes
    // them.
    if (pdfOutputType == 0) {
        list.push_back("{\"type\": \"FileAttachment\", \"rectangle\": [50, 200, 70, 220], \"fileName\": "
                       "\"notes.txt\", " +
                       strings + "}");
        list.push_back(
            "{\"type\": \"Movie\", \"rectangle\": [100, 200, 200, 260], \"movieFile\": \"clip.mov\"}");
        list.push_back("{\"type\": \"Widget\", \"rectangle\": [250, 200, 350, 220], \"fieldType\": \"Btn\", "
                       "\"fieldName\": \"agree\"}");
    }
    return list;
}

// The page order is relied on elsewhere: the text page is page 3 and the annotation page is page
// 4, and the rule checker tests expect findings that name those numbers. A page added before them
// means changing those tests.
std::string EveryFeatureDocument(int pdfOutputType) {
    int result = -1;
    const std::string config = ArchivalConfig(pdfOutputType);
    PdfWriter* writer = PDFInitFromJsonString(config.c_str(), RecordHostMessage, &result);
    EXPECT_EQ(result, PDF_OK);
    if (!writer)
        return {};
    const std::string png = SolidPng(20, 20, 0, 0, 255, 100);
    // The watermark has to be set before the image page that is to carry it. The same holds for
    // the text watermark below, which is set between the two image pages.
    EXPECT_EQ(SetImageWatermark(writer, "{\"imageWidth\": 60, \"imageHeight\": 60, \"positionType\": 1}",
                                reinterpret_cast<const unsigned char*>(png.data()), png.size()),
              PDF_OK);
    EXPECT_EQ(AddImagePages(writer, {WhiteDib(100, 140)}), PDF_OK);
    const std::string& font = FontBytes(kDejaVuSans);
    EXPECT_EQ(SetTextWatermark(
                  writer,
                  "{\"content\": \"Entwurf\", \"fontSize\": 40, \"positionType\": 1, \"opacity\": 0.3}",
                  reinterpret_cast<const unsigned char*>(font.data()), font.size(), "DejaVu"),
              PDF_OK);
    EXPECT_EQ(AddImagePages(writer, {WhiteDib(100, 140)}), PDF_OK);
    // Ends the writer-wide watermark before the hand-built pages; the text page brings its own.
    EXPECT_EQ(RemoveWatermark(writer), PDF_OK);
    TextPage(writer);
    AnnotationPage(writer, pdfOutputType);
    int finished = -1;
    std::string bytes = FinishInMemory(writer, &finished);
    EXPECT_EQ(finished, PDF_OK);
    // The bytes are a copy held by the string, so they stay valid after the writer is released.
    ReleasePdf(writer);
    return bytes;
}

} // namespace archivaltest
