// Text in scripts that need shaping: the glyphs in the file are those HarfBuzz gives for the same font
// and string, the pages look like the glyphs drawn where HarfBuzz puts them, and extractors give back the
// strings in reading order.
#include "TextHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace texttest;

namespace {

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A string in visual segments (as the bidirectional algorithm orders them, written out by hand), each
// shaped on its own in its direction.
struct Segment {
    std::string text;
    bool rightToLeft = false;
};

struct ScriptCase {
    const char* name;
    std::string font;
    std::string text;
    std::vector<Segment> visual; // empty: the whole text, in the direction of its script
    std::string extraKeys;
    bool popplerReadsIt = true;
    bool mutoolReadsIt = false; // MuPDF's text device gives logical order for left-to-right text only
};

const ScriptCase kCases[] = {
    {"Arabic", kNoto + "NotoNaskhArabic-Regular.ttf", "مرحبا بالعالم", {}, "", true, false},
    {"Persian", kNoto + "NotoSansArabic-Regular.ttf", "سلام دنیا فارسی", {}, "", true, false},
    {"HebrewPoints", kNoto + "NotoSansHebrew-Regular.ttf", "שָׁלוֹם", {}, "", false, false},
    {"ArabicVowels", kNoto + "NotoNaskhArabic-Regular.ttf", "مُحَمَّد", {}, "", false, false},
    {"Hebrew", kNoto + "NotoSansHebrew-Regular.ttf", "שלום עולם", {}, "", true, false},
    {"Devanagari", kNoto + "NotoSansDevanagari-Regular.ttf", "नमस्ते दुनिया किताब", {}, "", true, false},
    {"Bengali", kNoto + "NotoSansBengali-Regular.ttf", "বাংলা ভাষা", {}, "", true, false},
    {"Tamil", kNoto + "NotoSansTamil-Regular.ttf", "தமிழ் மொழி", {}, "", true, false},
    {"Thai", kNoto + "NotoSansThai-Regular.ttf", "ภาษาไทย น้ำ ที่", {}, "", true, false},
    {"LatinArabicNumbers",
     kDejaVu,
     "Version 2 of العربية text 123",
     {{"Version 2 of ", false}, {"العربية", true}, {" text 123", false}},
     "",
     true,
     false},
    // Numbers in right-to-left text: poppler gives the words in the order they are drawn.
    {"ArabicNumbers",
     kDejaVu,
     "العدد 123 هنا",
     {{" هنا", true}, {"123", false}, {"العدد ", true}},
     "",
     false,
     false},
    {"LatinLigatures",
     kNoto + "NotoSans-Regular.ttf",
     "office affluent fi ffl",
     {},
     ", \"kerning\": true",
     true},
};

constexpr double kFontSize = 24;
constexpr int kResolution = 144; // dots per inch of the renders
constexpr double kX = 40, kY = 700;

struct ExpectedGlyph {
    uint32_t glyph;
    double x, y; // pen position plus offset, in font units
};

// What HarfBuzz makes of the case, left to right.
std::vector<ExpectedGlyph> HarfBuzzGlyphs(hb_font_t* font, const ScriptCase& item) {
    std::vector<Segment> segments = item.visual;
    if (segments.empty())
        segments.push_back({item.text, false});
    std::vector<ExpectedGlyph> glyphs;
    long pen = 0;
    for (const Segment& segment : segments) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, segment.text.c_str(), -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_language(buffer, HB_LANGUAGE_INVALID);
        if (!item.visual.empty())
            hb_buffer_set_direction(buffer, segment.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned i = 0; i < count; ++i) {
            glyphs.push_back(
                {infos[i].codepoint, (pen + positions[i].x_offset) / 64.0, positions[i].y_offset / 64.0});
            pen += positions[i].x_advance;
        }
        hb_buffer_destroy(buffer);
    }
    return glyphs;
}

// The CIDs the page shows in its glyph arrays (their glyph indices: the fonts are TrueType with the
// identity map).
std::vector<uint32_t> ShownGlyphs(const std::string& content) {
    std::vector<uint32_t> glyphs;
    for (size_t open = content.find('['); open != std::string::npos; open = content.find('[', open + 1)) {
        const size_t close = content.find(']', open);
        if (close == std::string::npos || content.compare(close + 1, 3, " TJ") != 0)
            continue;
        for (size_t hex = content.find('<', open); hex < close; hex = content.find('<', hex + 1)) {
            const size_t end = content.find('>', hex);
            for (size_t i = hex + 1; i + 4 <= end; i += 4)
                glyphs.push_back(static_cast<uint32_t>(std::stoul(content.substr(i, 4), nullptr, 16)));
        }
    }
    return glyphs;
}

struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> ink; // 0 paper, 255 full ink
};

Grey ReadPgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Grey image;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    image.ink.resize(static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.ink.data()), static_cast<std::streamsize>(image.ink.size()));
    for (uint8_t& value : image.ink)
        value = static_cast<uint8_t>(255 - value);
    return image;
}

// The glyphs drawn by FreeType where HarfBuzz puts them, on a page of the render's size.
Grey DrawExpected(FT_Face face, const std::vector<ExpectedGlyph>& glyphs, int width, int height) {
    Grey image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
    const double pixelsPerEm = kFontSize * kResolution / 72;
    const double scale = pixelsPerEm / face->units_per_EM;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsPerEm));
    const double originX = kX * kResolution / 72, baseline = (842 - kY) * kResolution / 72;
    for (const ExpectedGlyph& glyph : glyphs) {
        const double x = originX + glyph.x * scale, y = baseline - glyph.y * scale;
        FT_Vector shift{static_cast<FT_Pos>(std::lround((x - std::floor(x)) * 64)), 0};
        FT_Set_Transform(face, nullptr, &shift);
        if (FT_Load_Glyph(face, glyph.glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            for (unsigned column = 0; column < slot->bitmap.width; ++column) {
                const long px = static_cast<long>(std::floor(x)) + slot->bitmap_left + column;
                const long py = std::lround(y) - slot->bitmap_top + row;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                uint8_t& target = image.ink[static_cast<size_t>(py) * width + px];
                target = std::max(target, slot->bitmap.buffer[row * slot->bitmap.pitch + column]);
            }
    }
    return image;
}

// Whether the image has some ink within a pixel of (x, y).
bool InkNear(const Grey& image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width && py < image.height &&
                image.ink[static_cast<size_t>(py) * image.width + px] >= 64)
                return true;
        }
    return false;
}

// The share of the solid pixels of either image that the other has no ink near: anti-aliasing and
// rounding differ between renderers, a glyph out of place does not.
double Difference(const Grey& a, const Grey& b) {
    double unmatched = 0, solid = 0;
    for (int y = 0; y < a.height && y < b.height; ++y)
        for (int x = 0; x < a.width && x < b.width; ++x) {
            const size_t at = static_cast<size_t>(y) * a.width + x;
            for (const auto& [one, other] : {std::pair(&a, &b), std::pair(&b, &a)})
                if (one->ink[at] >= 160) {
                    ++solid;
                    unmatched += InkNear(*other, x, y) ? 0 : 1;
                }
        }
    return solid > 0 ? unmatched / solid : 1;
}

std::string ReadingOrderText(const std::string& path) {
    return kpdftest::Run("pdftotext -enc UTF-8 -nopgbrk " + kpdftest::Quote(path) + " -").output;
}

// The characters without white space: pdftotext marks right-to-left stretches with embedding controls
// (U+202A, U+202B ... U+202C) and may give the space beside a right-to-left word on its other side.
std::string Letters(std::string text) {
    for (const std::string mark : {"\u202B", "\u202C", "\u202A", " ", "\n", "\f"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, mark.size());
    return text;
}

class Shaping : public testing::TestWithParam<ScriptCase> {};

} // namespace

TEST_P(Shaping, GlyphsPositionsAndTextAreHarfBuzzs) {
    const ScriptCase& item = GetParam();
    const std::string bytes = ReadBinary(item.font);
    ASSERT_FALSE(bytes.empty()) << item.font;
    const WrittenDocument document =
        WriteTextPages({{{TextJson(item.text, kX, kY, kFontSize, item.extraKeys), bytes, item.font}}});
    ASSERT_EQ(document.finishResult, PDF_OK);

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
    // HarfBuzz on FreeType's metrics at one pixel per font unit: positions come in 64ths of a unit.
    ASSERT_EQ(FT_Set_Char_Size(face, 0, face->units_per_EM * 64, 72, 72), 0);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
    const std::vector<ExpectedGlyph> expected = HarfBuzzGlyphs(font, item);

    std::vector<uint32_t> expectedIds;
    for (const ExpectedGlyph& glyph : expected)
        expectedIds.push_back(glyph.glyph);
    std::string content;
    for (const std::string& stream : QpdfObjects(document.bytes).PageContents(document.path))
        content += stream;
    EXPECT_EQ(ShownGlyphs(content), expectedIds);

    kpdftest::TempFolder folder;
    const std::string prefix = folder.Path("page");
    ASSERT_EQ(kpdftest::Run("pdftoppm -gray -r " + std::to_string(kResolution) + " " +
                            kpdftest::Quote(document.path) + " " + kpdftest::Quote(prefix))
                  .exitCode,
              0);
    ASSERT_EQ(kpdftest::Run("mutool draw -q -c gray -r " + std::to_string(kResolution) + " -o " +
                            kpdftest::Quote(prefix + "-mu.pgm") + " " + kpdftest::Quote(document.path))
                  .exitCode,
              0);
    for (const std::string& render : {prefix + "-1.pgm", prefix + "-mu.pgm"}) {
        const Grey page = ReadPgm(render);
        ASSERT_GT(page.width, 0) << render;
        const Grey drawn = DrawExpected(face, expected, page.width, page.height);
        EXPECT_LT(Difference(page, drawn), 0.01) << item.name << " " << render;
    }
    hb_font_destroy(font);
    FT_Done_FreeType(library);

    if (item.popplerReadsIt) {
        EXPECT_EQ(Letters(ReadingOrderText(document.path)), Letters(item.text));
    }
    if (item.mutoolReadsIt) {
        EXPECT_EQ(Letters(MutoolText(document.path)), Letters(item.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Shaping, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& param) { return param.param.name; });
