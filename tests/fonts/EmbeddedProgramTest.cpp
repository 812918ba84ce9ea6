// The font programs in the documents: FreeType loads them, the font checkers accept them, they hold
// the glyphs that were shown and little else, and pages render with ink where the text is.
#include "TextHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>

using namespace texttest;

namespace {

// An installed font and the UTF-8 text drawn with it. The text also sets the limit on how many
// outlines the embedded subset may hold.
struct ProgramCase {
    const char* path;
    std::string text;
};

// The sources differ in format: a TrueType file, a collection, a Type 1 font and an OpenType font
// with CFF outlines.
const ProgramCase kPrograms[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Subset of DejaVu • Ω"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "日本語 中文 한국어"},
    {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "Converted Type 1"},
    {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf", "CFF subset"},
};

// The key is kept with the bytes because it decides which checkers can read them.
struct EmbeddedProgram {
    std::string key; // FontFile2 or FontFile3
    std::string bytes;
};

std::vector<EmbeddedProgram> Programs(const WrittenDocument& document) {
    std::vector<EmbeddedProgram> programs;
    QpdfObjects objects(document.bytes);
    for (const char* key : {"FontFile2", "FontFile3"})
        for (int descriptor : ObjectsWithKey(document.bytes, key)) {
            // Goes from the font descriptor to its stream in two steps. The descriptor is
            // addressed with generation 0, and std::stoi takes just the leading number of the
            // reference it holds, so "12 0 R" gives object 12.
            const std::string reference =
                objects.Object(std::to_string(descriptor) + " 0 R")[std::string("/") + key].asString();
            programs.push_back({key, kpdftest::StreamData(document.path, std::stoi(reference))});
        }
    return programs;
}

// Glyphs with an outline: what the subset really holds.
size_t GlyphsWithOutlines(const std::string& program, long& glyphCount) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    size_t outlined = 0;
    // Stays -1 when FreeType refuses the program, which lets the caller tell a failed load from a
    // font without outlines.
    glyphCount = -1;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.data()),
                           static_cast<FT_Long>(program.size()), 0, &face) == 0) {
        glyphCount = face->num_glyphs;
        // FT_LOAD_NO_SCALE loads outlines in font units, so no size has to be set first. Glyphs
        // without points, such as a space, count in num_glyphs but not as outlined.
        for (long glyph = 0; glyph < face->num_glyphs; ++glyph)
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE) == 0 &&
                face->glyph->outline.n_points > 0)
                ++outlined;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return outlined;
}

// Picks the checks by key: a FontFile2 program goes through ots-sanitize and ttx, anything else is
// read as bare CFF. The tools write their output beside the input, inside the temporary folder.
void ExpectCheckersAccept(const EmbeddedProgram& program, const std::string& label) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("program");
    kpdftest::WriteFile(path, program.bytes);
    if (program.key == "FontFile2") {
        const auto ots = kpdftest::Run("ots-sanitize " + path + " " + path + ".ots");
        EXPECT_EQ(ots.exitCode, 0) << label << ": " << ots.output;
        const auto ttx = kpdftest::Run("ttx -q -o " + path + ".ttx " + path);
        // An exit code of 0 is not enough for ttx; output that mentions ERROR fails the program
        // too.
        EXPECT_TRUE(ttx.exitCode == 0 && ttx.output.find("ERROR") == std::string::npos)
            << label << ": " << ttx.output;
        return;
    }
    // A bare CFF: fontTools reads it and decompiles every charstring.
    const auto cff = kpdftest::Run("/usr/bin/python3 -c \"from fontTools.cffLib import CFFFontSet; s = "
                                   "CFFFontSet(); s.decompile(open('" +
                                   path +
                                   "', 'rb'), None); f = s[s.fontNames[0]]; [f.CharStrings[n].decompile() "
                                   "for n in f.CharStrings.keys()]; "
                                   "print(len(f.CharStrings))\"");
    EXPECT_EQ(cff.exitCode, 0) << label << ": " << cff.output;
}

// Dark pixels of page 1 rendered at 72 dpi in grey, from a PGM file.
size_t InkPixels(const std::string& pgmBytes) {
    // Header: "P5\n<w> <h>\n255\n".
    size_t position = 0;
    // Steps over three line ends. For a page of 595 by 842 pixels, position becomes 3, 11 and then
    // 15, where the pixels begin.
    for (int lines = 0; lines < 3 && position != std::string::npos; ++lines)
        position = pgmBytes.find('\n', position) + 1;
    // Only pixels darker than mid grey count, so faint edge pixels are left out. The cast in the
    // loop matters where char is signed: white, 255, would otherwise read as -1 and count as ink.
    size_t ink = 0;
    for (size_t i = position; i < pgmBytes.size(); ++i)
        if (static_cast<uint8_t>(pgmBytes[i]) < 128)
            ++ink;
    return ink;
}

} // namespace

TEST(EmbeddedPrograms, LoadPassTheCheckersAndHoldOnlyTheGlyphsShown) {
    for (const ProgramCase& face : kPrograms) {
        const std::string fontBytes = ReadBinary(face.path);
        const WrittenDocument document =
            WriteTextPages({{{TextJson(face.text, 40, 700, 20), fontBytes, "Face"}}});
        ASSERT_EQ(document.finishResult, PDF_OK) << face.path;
        const std::vector<EmbeddedProgram> programs = Programs(document);
        // Without a program the loop below would check nothing and the case would pass.
        ASSERT_FALSE(programs.empty()) << face.path;
        // Sets the limit for the outlines: "CFF subset" has 8 distinct bytes, the space included,
        // so its program may hold up to 16.
        std::set<std::string> distinct;
        for (char c : face.text)
            distinct.insert(std::string(1, c)); // bytes: an upper bound of the characters
        for (const EmbeddedProgram& program : programs) {
            ExpectCheckersAccept(program, face.path);
            long glyphCount = 0;
            const size_t outlined = GlyphsWithOutlines(program.bytes, glyphCount);
            EXPECT_GT(glyphCount, 0) << face.path;
            EXPECT_GT(outlined, 0u) << face.path;
            // The glyphs shown, glyph 0 and composite parts.
            EXPECT_LE(outlined, distinct.size() + 8) << face.path;
            // The program must be smaller than an eighth of the source file: under 100,000 bytes
            // for a font of 800,000.
            EXPECT_LT(program.bytes.size() * 8, fontBytes.size()) << face.path << " " << program.bytes.size();
        }
    }
}

// Renders page 1 at 72 dpi in grey with poppler or MuPDF and counts its dark pixels.
size_t RenderedInk(const std::string& pdfPath, bool withPoppler) {
    // The folder has to live until the image is read back. pdftoppm adds .pgm to the name it is
    // given, while mutool takes the full file name, so both branches write the same file.
    kpdftest::TempFolder folder;
    const std::string image = folder.Path("page.pgm");
    const std::string command =
        withPoppler ? "pdftoppm -gray -r 72 -f 1 -l 1 -singlefile " + pdfPath + " " + folder.Path("page")
                    : "mutool draw -q -r 72 -c gray -o " + image + " " + pdfPath + " 1";
    kpdftest::Run(command);
    return InkPixels(kpdftest::ReadFile(image));
}

// Each font first draws a lone space, which must leave no ink at all. Ink on the second page can
// then only come from the glyphs of the text.
TEST(EmbeddedPrograms, PagesRenderWithInkInBothRenderers) {
    for (const ProgramCase& face : kPrograms) {
        const std::string fontBytes = ReadBinary(face.path);
        const WrittenDocument blank = WriteTextPages({{{TextJson(" ", 40, 700, 40), fontBytes, "Face"}}});
        const WrittenDocument drawn =
            WriteTextPages({{{TextJson(face.text, 40, 700, 40), fontBytes, "Face"}}});
        ASSERT_EQ(drawn.finishResult, PDF_OK);
        for (bool withPoppler : {true, false}) {
            EXPECT_EQ(RenderedInk(blank.path, withPoppler), 0u) << withPoppler << face.path;
            // Glyphs 40 points tall leave hundreds of dark pixels each.
            EXPECT_GT(RenderedInk(drawn.path, withPoppler), 100u * 5) << withPoppler << face.path;
        }
    }
}
