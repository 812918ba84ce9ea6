#include "AnnotationHarness.h"

#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kQuad = "[100, 220, 200, 220, 100, 200, 200, 200]";

std::string AppearanceOf(const std::string& element, const char* config = "{}") {
    const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(element), config);
    return page.Annots().size() == 1 ? page.Appearance(0) : "<not written>";
}

struct Raster {
    int width = 0, height = 0;
    std::string pixels; // RGB rows from the top
    std::array<int, 3> At(int x, int yFromBottom) const {
        const size_t offset = (static_cast<size_t>(height - 1 - yFromBottom) * width + x) * 3;
        return {static_cast<unsigned char>(pixels[offset]), static_cast<unsigned char>(pixels[offset + 1]),
                static_cast<unsigned char>(pixels[offset + 2])};
    }
};

// The page at 72 dpi (one pixel per point) as a binary PPM from the renderer's command.
Raster Render(const AnnotatedPage& page, const std::string& tool) {
    const std::string out = page.folder->Path(tool + ".ppm");
    const std::string command =
        tool == "pdftoppm"
            ? "pdftoppm -r 72 -singlefile " + kpdftest::Quote(page.path) + " " +
                  kpdftest::Quote(out.substr(0, out.size() - 4))
            : "mutool draw -q -r 72 -o " + kpdftest::Quote(out) + " " + kpdftest::Quote(page.path);
    EXPECT_EQ(kpdftest::Run(command).exitCode, 0) << command;
    Raster raster;
    std::ifstream file(out, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> raster.width >> raster.height >> maximum;
    file.get();
    raster.pixels.assign(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(raster.pixels.size(), static_cast<size_t>(raster.width) * raster.height * 3) << tool;
    return raster;
}

bool IsWhite(const std::array<int, 3>& pixel) {
    return pixel[0] > 240 && pixel[1] > 240 && pixel[2] > 240;
}

// Thin lines land on one of the pixel rows next to their centre, depending on the renderer.
bool InkNear(const Raster& raster, int x, int y) {
    for (int row = y - 1; row <= y + 1; ++row)
        if (!IsWhite(raster.At(x, row)))
            return true;
    return false;
}

} // namespace

TEST(AnnotationAppearances, DefaultDrawingsFollowTheSubtype) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"type": "Square", "rectangle": [100, 100, 200, 150]})",
         "q\r\n/GS1 gs\r\n100 100 m\r\n100 150 l\r\n200 150 l\r\n200 100 l\r\n100 100 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Square", "rectangle": [100, 100, 200, 150], "borderStyle": {"width": 4}})",
         "q\r\n/GS1 gs\r\n4 w\r\n102 102 m\r\n102 148 l\r\n198 148 l\r\n198 102 l\r\n102 102 "
         "l\r\nS\r\nQ\r\n"},
        {R"({"type": "Square", "rectangle": [0, 0, 10, 10], "border": [0, 0, 2], "color": [255, 0, 0],
             "interiorColor": [0, 0, 255]})",
         "q\r\n/GS1 gs\r\n1 0 0 RG\r\n0 0 1 rg\r\n2 w\r\n1 1 m\r\n1 9 l\r\n9 9 l\r\n9 1 l\r\n1 1 "
         "l\r\nB\r\nQ\r\n"},
        {R"({"type": "Circle", "rectangle": [0, 0, 100, 50]})",
         // 0.5523 in single precision
         "q\r\n/GS1 gs\r\n50 50 m\r\n77.614999 50 100 38.807499 100 25 c\r\n100 11.192501 77.614999 0 50 0 "
         "c\r\n"
         "22.385001 0 0 11.192501 0 25 c\r\n0 38.807499 22.385001 50 50 50 c\r\nS\r\nQ\r\n"},
        {R"({"type": "Line", "rectangle": [0, 0, 0, 0], "line": [10, 20, 110, 70], "borderStyle": {"width": 2}})",
         "q\r\n/GS1 gs\r\n2 w\r\n10 20 m\r\n110 70 l\r\nS\r\nQ\r\n"},
        {R"({"type": "PolyLine", "vertices": [10, 10, 20, 30, 40, 10], "border": [0, 0, 1, [2, 1]]})",
         "q\r\n/GS1 gs\r\n[ 2 1 ] 0 d\r\n10 10 m\r\n20 30 l\r\n40 10 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Polygon", "vertices": [10, 10, 20, 30, 40, 10], "interiorColor": [0, 255, 0],
             "borderStyle": {"width": 3, "style": "D", "dash": [4]}})",
         "q\r\n/GS1 gs\r\n0 1 0 rg\r\n3 w\r\n[ 4 ] 0 d\r\n10 10 m\r\n20 30 l\r\n40 10 l\r\nh\r\nB\r\nQ\r\n"},
        {R"({"type": "Ink", "inkList": [[10, 10, 20, 20], [5], [30, 30]]})",
         "q\r\n/GS1 gs\r\n0 w\r\n10 10 m\r\n10 10 l\r\n20 20 l\r\n30 30 m\r\n30 30 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Highlight", "quadPoints": )" + kQuad + "}",
         "q\r\n/GS1 gs\r\n1 1 0 rg\r\n100 220 m\r\n200 220 l\r\n200 200 l\r\n100 200 l\r\nh\r\nf\r\nQ\r\n"},
        {R"({"type": "Underline", "quadPoints": )" + kQuad + "}",
         "q\r\n/GS1 gs\r\n100 201 m\r\n200 201 l\r\nS\r\nQ\r\n"},
        {R"({"type": "StrikeOut", "quadPoints": )" + kQuad + R"(, "color": [0, 0, 255]})",
         "q\r\n/GS1 gs\r\n0 0 1 RG\r\n100 210 m\r\n200 210 l\r\nB\r\nQ\r\n"},
        {R"({"type": "Squiggly", "quadPoints": [0, 10, 7, 10, 0, 0, 7, 0]})",
         "q\r\n/GS1 gs\r\n0 2 m\r\n2 0 l\r\n4 2 l\r\n6 0 l\r\n7 1 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Squiggly", "quadPoints": [0, 10, 9, 10, 0, 0, 9, 0]})",
         "q\r\n/GS1 gs\r\n0 2 m\r\n2 0 l\r\n4 2 l\r\n6 0 l\r\n8 2 l\r\n9 1 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Popup", "rectangle": [10, 10, 60, 40]})",
         "q\r\n1 1 0 rg\r\n10.5 10.5 m\r\n10.5 39.5 l\r\n59.5 39.5 l\r\n59.5 10.5 l\r\n10.5 10.5 "
         "l\r\nB\r\nQ\r\n"},
        {R"({"type": "Text", "rectangle": [50, 50, 300, 300], "color": [255, 0, 0]})",
         "q\r\n/GS1 gs\r\n1 1 0 rg\r\n50.5 54.5 m\r\n50.5 69.5 l\r\n69.5 69.5 l\r\n69.5 54.5 l\r\n58.5 54.5 "
         "l\r\n"
         "56.5 50.5 l\r\n54.5 54.5 l\r\n50.5 54.5 l\r\n52.5 65.75 m\r\n67.5 65.75 l\r\n52.5 62 m\r\n67.5 62 "
         "l\r\n"
         "52.5 58.25 m\r\n67.5 58.25 l\r\nB*\r\nQ\r\n"},
        {R"({"type": "Square", "normalAppearance": [{"type": "rect", "lineWidth": 5}, 4, {"type": "path",
             "lineWidth": 3, "segments": [[1, 1, 2, false], [5, 5, 0, true], "x"]}]})",
         "q\r\n/GS1 gs\r\nQ\r\nq\r\n/GS1 gs\r\n3 w\r\n1 1 m\r\n5 5 l\r\nh\r\n0 0 l\r\nS\r\nQ\r\n"},
        {R"({"type": "Link", "normalAppearance": [{"strokeColor": [300, 0, 0], "fillColor": [0, 0, 255, 9]}]})",
         // 300 kept as a byte is 44
         "q\r\n0.172549 0 0 RG\r\n0 0 1 rg\r\nQ\r\n"},
        {R"({"type": "Square", "normalAppearance": []})", ""},
    };
    for (const auto& [element, expected] : cases)
        EXPECT_EQ(AppearanceOf(element), expected) << element;
}

TEST(AnnotationAppearances, DrawingsChangeTheRectangleTheyNeed) {
    const std::pair<std::string, std::vector<double>> cases[] = {
        {R"({"type": "Text", "rectangle": [50, 50, 300, 300]})", {50, 50, 70, 70}},
        {R"({"type": "Line", "rectangle": [50, 50, 60, 60], "line": [10, 20, 110, 70], "borderStyle": {"width": 4}})",
         {8, 18, 112, 72}},
        {R"({"type": "PolyLine", "rectangle": [20, 20, 30, 30], "vertices": [10, 25, 40, 25], "border": [0, 0, 2]})",
         {9, 19, 41, 31}},
        {R"({"type": "Ink", "rectangle": [10, 10, 20, 20], "inkList": [[12, 12]], "borderStyle": {"width": 6}})",
         {7, 7, 23, 23}},
        {R"({"type": "Square", "rectangle": [10, 10, 20, 20], "borderStyle": {"width": 6}})",
         {10, 10, 20, 20}},
    };
    for (const auto& [element, rect] : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(element));
        const Json::Value& annot = page.Annot(0);
        ASSERT_EQ(annot["/Rect"].size(), 4u) << element;
        const Json::Value& form = page.objects->Object(annot["/AP"]["/N"].asString());
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(annot["/Rect"][i].asDouble(), rect[i]) << element;
            EXPECT_DOUBLE_EQ(form["/BBox"][i].asDouble(), rect[i]) << element;
        }
    }
}

TEST(AnnotationAppearances, MarkupStatesCarryOpacityAndTheHighlightMultiplies) {
    const AnnotatedPage page = WriteAnnotatedPage(R"({"annot": [
        {"type": "Highlight", "quadPoints": [1, 2, 3, 4, 5, 6, 7, 8]},
        {"type": "Square", "opacity": 0.25}, {"type": "Popup"}]})");
    ASSERT_EQ(page.Annots().size(), 3u);
    const auto state = [&](size_t index) -> const Json::Value& {
        const Json::Value& form = page.objects->Object(page.Annot(index)["/AP"]["/N"].asString());
        const Json::Value& resources = page.objects->Object(form["/Resources"].asString());
        return page.objects->Object(resources["/ExtGState"]["/GS1"].asString());
    };
    EXPECT_EQ(state(0)["/BM"].asString(), "/Multiply");
    EXPECT_EQ(state(0)["/CA"].asDouble(), 1);
    EXPECT_EQ(state(0)["/ca"].asDouble(), 1);
    EXPECT_EQ(state(1)["/CA"].asDouble(), 0.25);
    EXPECT_EQ(state(1)["/ca"].asDouble(), 0.25);
    EXPECT_FALSE(state(1).isMember("/BM"));
    EXPECT_EQ(page.Appearance(2).find("gs"), std::string::npos);
}

TEST(AnnotationAppearances, StringsAreEncryptedWithTheDocument) {
    const AnnotatedPage page = WriteAnnotatedPage(
        OneAnnotation(R"({"type": "Square", "contents": "secret words", "title": "author"})"),
        R"({"encryptOptions": {"enabled": true, "userPassword": "", "ownerPassword": "o"}})");
    ASSERT_EQ(page.Annots().size(), 1u);
    EXPECT_EQ(page.bytes.find("secret words"), std::string::npos);
    EXPECT_EQ(page.Annot(0)["/Contents"].asString(), "u:secret words");
    EXPECT_EQ(page.Annot(0)["/T"].asString(), "u:author");
}

// Each default drawing puts ink where it draws and nowhere else, in both renderers.
TEST(AnnotationAppearances, DefaultDrawingsRenderWhereTheyDraw) {
    struct Case {
        std::string element;
        int insideX, insideY;
    };
    const std::string quadRect = R"(, "rectangle": [100, 198, 200, 222], "quadPoints": )" + kQuad + "}";
    const Case cases[] = {
        {R"({"type": "Square", "rectangle": [100, 100, 200, 150], "borderStyle": {"width": 4}})", 102, 125},
        {R"({"type": "Circle", "rectangle": [100, 100, 200, 150], "interiorColor": [0, 0, 255]})", 150, 125},
        {R"({"type": "Line", "line": [100, 100, 200, 100], "borderStyle": {"width": 6}})", 199, 101},
        {R"({"type": "PolyLine", "vertices": [100, 100, 200, 100], "border": [0, 0, 4]})", 150, 101},
        {R"({"type": "Polygon", "vertices": [100, 100, 200, 100, 150, 200], "interiorColor": [0, 255, 0]})",
         150, 130},
        {R"({"type": "Ink", "rectangle": [100, 150, 200, 150], "inkList": [[100, 150, 200, 150]],
             "borderStyle": {"width": 4}})",
         150, 150},
        {R"({"type": "Highlight")" + quadRect, 150, 210},
        {R"({"type": "Underline")" + quadRect, 150, 201},
        {R"({"type": "StrikeOut")" + quadRect, 150, 210},
        {R"({"type": "Squiggly")" + quadRect, 101, 201},
        {R"({"type": "Popup", "rectangle": [100, 100, 200, 150]})", 150, 125},
        {R"({"type": "Text", "rectangle": [100, 100, 300, 300]})", 110, 116},
    };
    for (const Case& c : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(c.element));
        for (const char* tool : {"pdftoppm", "mutool"}) {
            const Raster raster = Render(page, tool);
            ASSERT_EQ(raster.width, 400) << tool;
            if (c.element.find("Popup") != std::string::npos && std::string(tool) == "mutool")
                continue; // MuPDF never draws popups on the page
            EXPECT_TRUE(InkNear(raster, c.insideX, c.insideY)) << tool << " " << c.element;
            EXPECT_TRUE(IsWhite(raster.At(20, 20))) << tool << " " << c.element;
            EXPECT_TRUE(IsWhite(raster.At(350, 350))) << tool << " " << c.element;
        }
    }
}

TEST(AnnotationAppearances, AHighlightMultipliesWithThePage) {
    const std::string blue = R"({"fillColor": [0, 0, 255], "fillType": 2, "isStroke": false,
        "segments": [[0, 0, 2, false], [400, 0, 0, false], [400, 400, 0, false], [0, 400, 0, true]]})";
    const AnnotatedPage page = WriteAnnotatedPage(
        OneAnnotation(R"({"type": "Highlight", "rectangle": [100, 200, 200, 220], "quadPoints": )" + kQuad +
                      "}"),
        "{}", blue);
    for (const char* tool : {"pdftoppm", "mutool"}) {
        const Raster raster = Render(page, tool);
        // Yellow times blue is black; painted normally it would be yellow.
        const auto highlighted = raster.At(150, 210);
        EXPECT_LT(highlighted[0] + highlighted[1] + highlighted[2], 60) << tool;
        const auto outside = raster.At(50, 50);
        EXPECT_GT(outside[2], 200) << tool;
        EXPECT_LT(outside[0], 50) << tool;
    }
}

TEST(AnnotationAppearances, HostTextItemsAreSetInTheFontTheyName) {
    const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(
        R"({"type": "FreeText", "rectangle": [50, 50, 250, 100], "normalAppearance": [{"type": "text",
            "text": "Hello", "fontName": "DejaVu Sans", "fontIsBold": true, "fontSize": 20, "position": [60, 70],
            "fillColor": [0, 0, 255], "charSpace": 1, "renderMode": 0}]})"));
    const std::string stream = page.Appearance(0);
    EXPECT_EQ(stream.rfind("q\r\n/GS1 gs\r\n0 0 1 rg\r\nBT\r\n1 Tc\r\n", 0), 0u) << stream;
    // The font is selected lazily, right before the text is shown.
    EXPECT_NE(stream.find("60 70 Td\r\n/FN1 20 Tf\r\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("Tj\r\nET\r\nQ\r\n"), std::string::npos) << stream;
    const auto text = kpdftest::Run("mutool draw -q -F txt " + kpdftest::Quote(page.path) + " 1");
    EXPECT_NE(text.output.find("Hello"), std::string::npos) << text.output;
}

// Text items of appearances are shaped and fall back like text on the page: Devanagari is shaped in its
// own face (DejaVu Sans has none), positioned glyph by glyph.
TEST(AnnotationAppearances, HostTextItemsAreShapedAndFallBack) {
    const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(
        R"({"type": "FreeText", "rectangle": [50, 50, 250, 100], "normalAppearance": [{"type": "text",
            "text": "Hi नमस्ते", "fontName": "DejaVu Sans", "fontSize": 20, "position": [60, 70]}]})"));
    const std::string stream = page.Appearance(0);
    EXPECT_NE(stream.find("] TJ"), std::string::npos) << stream;
    EXPECT_NE(stream.find("/FN2 20 Tf"), std::string::npos) << stream;
    const auto fonts = kpdftest::Run("pdffonts " + kpdftest::Quote(page.path)).output;
    EXPECT_NE(fonts.find("Devanagari"), std::string::npos) << fonts;
}
