// Where fonts come from and how the writer keeps them: registration, the cache, system fonts, and
// bytes that are no font or a damaged one.
#include "TextHarness.h"

#include "PdfCheck.h"
#include "SfntBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace texttest;

namespace {

const std::string kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberationPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Has the variadic form the writer's message callback needs and drops what it gets, since these
// tests judge by return codes.
void IgnoreHostMessage(const char*, ...) {}

// Font bytes stay valid for as long as the writers that were given them.
const std::string& FontFile(const std::string& path) {
    // Elements of a std::map keep their address when others are added, so references handed out
    // earlier stay good. A file that read as empty is read again on the next call.
    static std::map<std::string, std::string> files;
    auto& bytes = files[path];
    if (bytes.empty())
        bytes = ReadBinary(path);
    return bytes;
}

// Receives the finished document through userData, which Finish points at its string. Assigning
// replaces earlier content, so the document is expected in a single call.
void Collect(void* userData, const unsigned char* bytes, size_t length) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), length);
}

// A writer with one page, for calls whose results are the point.
class OnePageWriter {
public:
    explicit OnePageWriter(const std::string& config = "{}") {
        int code = -1;
        writer_ = PDFInitFromJsonString(config.c_str(), IgnoreHostMessage, &code);
        page_ = AddPdfPage(writer_, 300, 300);
    }
    ~OnePageWriter() { ReleasePdf(writer_); }

    int Register(const std::string& bytes, const char* name) {
        return RegisterFontFromFileStream(writer_, Bytes(bytes), bytes.size(), name);
    }
    // Empty bytes are passed as a null pointer with length 0, which asks for the font by name
    // alone: one registered earlier or one of the system's.
    int Text(const std::string& text, const std::string& bytes, const char* name) {
        return AddTextToPage(writer_, page_, TextJson(text, 10, 10).c_str(),
                             bytes.empty() ? nullptr : Bytes(bytes), bytes.size(), name);
    }
    // Ends the page and the document; the bytes when it finished.
    int Finish(std::string& bytes) {
        // The page is closed before the document is requested. After that the writer takes no more
        // fonts, as ArgumentsAreChecked shows.
        EndWritePdfPage(writer_, page_);
        return GetPdfStream(writer_, Collect, &bytes);
    }
    PdfWriter* Writer() const { return writer_; }
    PdfPage* Page() const { return page_; }

private:
    static const unsigned char* Bytes(const std::string& bytes) {
        return reinterpret_cast<const unsigned char*>(bytes.data());
    }
    PdfWriter* writer_ = nullptr;
    PdfPage* page_ = nullptr;
};

// Writes the document to a file because the PDF tools work on paths. It also expects CheckPdf to
// report nothing, so calling it checks the document even when the names are not used.
std::vector<std::string> FontNames(const std::string& pdfBytes) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("fonts.pdf");
    kpdftest::WriteFile(path, pdfBytes);
    EXPECT_EQ(kpdftest::CheckPdf(path), "");
    std::vector<std::string> names;
    // Cuts the subset tag: "ABCDEF+DejaVuSans" gives "DejaVuSans". Without a plus sign find
    // returns npos, adding 1 wraps it to 0, and the name is kept whole.
    for (const FontRow& row : PdfFonts(path))
        names.push_back(row.name.substr(row.name.find('+') + 1));
    return names;
}

// Reads a new copy to damage, which leaves the bytes cached by FontFile intact for other tests.
std::string Damaged(const std::function<void(std::string&)>& damage) {
    std::string font = ReadBinary(kDejaVuPath);
    damage(font);
    return font;
}

} // namespace

TEST(FontCache, ARegisteredFontServesLaterTextsByNameAndIsNotReplaced) {
    OnePageWriter writer;
    EXPECT_EQ(writer.Register(FontFile(kDejaVuPath), "House font"), PDF_OK);
    // A second registration under the same name reports success but changes nothing. The font list
    // at the end, with DejaVuSans alone, proves that the first one stayed.
    EXPECT_EQ(writer.Register(FontFile(kLiberationPath), "House font"), PDF_OK);
    EXPECT_EQ(writer.Text("Registered", "", "House font"), PDF_OK);
    EXPECT_EQ(writer.Text("Bytes ignored", FontFile(kLiberationPath), "House font"), PDF_OK);
    std::string bytes;
    ASSERT_EQ(writer.Finish(bytes), PDF_OK);
    EXPECT_EQ(FontNames(bytes), std::vector<std::string>{"DejaVuSans"});
}

TEST(FontCache, ANameThatFailedOnceStaysFailedButTheDocumentIsKept) {
    OnePageWriter writer;
    // Registration and drawing report a bad font with different codes: PDF_ERR_WRITER here,
    // PDF_ERR_FONT from the text calls below.
    EXPECT_EQ(writer.Register("this is not a font", "Broken"), PDF_ERR_WRITER);
    EXPECT_EQ(writer.Text("Good bytes, same name", FontFile(kDejaVuPath), "Broken"), PDF_ERR_FONT);
    // Bytes that are no font fail the text even though the system has a face of that name.
    EXPECT_EQ(writer.Text("x", "garbage", "DejaVu Sans"), PDF_ERR_FONT);
    // The same bytes that failed under "Broken" work under a new name, so the failure belongs to
    // the name and not to the bytes.
    EXPECT_EQ(writer.Text("Still written", FontFile(kDejaVuPath), "Working"), PDF_OK);
    std::string bytes;
    ASSERT_EQ(writer.Finish(bytes), PDF_OK);
    EXPECT_EQ(FontNames(bytes), std::vector<std::string>{"DejaVuSans"});
}

TEST(FontCache, ArgumentsAreChecked) {
    const std::string& font = FontFile(kDejaVuPath);
    OnePageWriter writer;
    const auto* bytes = reinterpret_cast<const unsigned char*>(font.data());
    EXPECT_EQ(AddTextToPage(nullptr, writer.Page(), "{}", bytes, font.size(), "x"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddTextToPage(writer.Writer(), nullptr, "{}", bytes, font.size(), "x"),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddTextToPage(writer.Writer(), writer.Page(), "{}", nullptr, 0, nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    // Fonts are cached by name: bytes without one are refused.
    EXPECT_EQ(AddTextToPage(writer.Writer(), writer.Page(), "{}", bytes, font.size(), nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddTextToPage(writer.Writer(), writer.Page(), "{\"text\": ", bytes, font.size(), "x"),
              PDF_ERR_INVALID_ARGUMENT);
    // An empty name passes the argument check, unlike a null one, and fails later because no font
    // answers to it. That is why the code differs from those above.
    EXPECT_EQ(AddTextToPage(writer.Writer(), writer.Page(), "{}", nullptr, 0, ""), PDF_ERR_FONT);
    EXPECT_EQ(RegisterFontFromFileStream(nullptr, bytes, font.size(), "x"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(RegisterFontFromFileStream(writer.Writer(), nullptr, 0, "x"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(RegisterFontFromFileStream(writer.Writer(), bytes, font.size(), nullptr),
              PDF_ERR_INVALID_ARGUMENT);
    std::string pdf;
    ASSERT_EQ(writer.Finish(pdf), PDF_OK);
    // The writer still exists but its document is finished, so a registration that was valid
    // before is now refused.
    EXPECT_EQ(RegisterFontFromFileStream(writer.Writer(), bytes, font.size(), "late"),
              PDF_ERR_INVALID_ARGUMENT);
}

TEST(FontCache, SystemFontsAnswerKnownNamesAndSubstituteUnknownOnes) {
    OnePageWriter writer;
    EXPECT_EQ(writer.Text("Liberation", "", "Liberation Serif"), PDF_OK);
    EXPECT_EQ(writer.Text("Unknown", "", "No Such Family Anywhere"), PDF_OK);
    std::string bytes;
    ASSERT_EQ(writer.Finish(bytes), PDF_OK);
    const std::vector<std::string> names = FontNames(bytes);
    // Which face stands in for the unknown family depends on the fonts installed, so only its
    // presence is checked and not its name.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "LiberationSerif");
}

TEST(FontCache, FoldersOfTheConfigurationAreSearchedForFontsByName) {
    kpdftest::TempFolder folder;
    // A face under a family name no installed font has.
    const std::string renamed = folder.Path("renamed.ttf");
    // Name IDs 1 and 16 hold the family, which the text call asks for; ID 6 is the PostScript
    // name, which shows up in the finished PDF. Changing all of them ties the embedded font to
    // this file.
    const auto result = kpdftest::Run(
        "/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" + kDejaVuPath +
        "'); n = f['name']; [r.__setattr__('string', 'Kestrel Shipped Sans') for r in n.names if r.nameID in "
        "(1, 16)]; "
        "[r.__setattr__('string', 'KestrelShippedSans') for r in n.names if r.nameID == 6]; f.save('" +
        renamed + "')\"");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The folder is declared before the writer and so destroyed after it, which keeps the font
    // file in place for the writer's whole life.
    OnePageWriter writer("{\"systemFontPath\": [\"" + folder.Root() + "\"]}");
    EXPECT_EQ(writer.Text("Shipped with the host", "", "Kestrel Shipped Sans"), PDF_OK);
    std::string bytes;
    ASSERT_EQ(writer.Finish(bytes), PDF_OK);
    EXPECT_EQ(FontNames(bytes), std::vector<std::string>{"KestrelShippedSans"});
}

TEST(FontCache, DamagedFontsNeverCrashAndGiveTheCodesOfTheirFailure) {
    const std::string& dejaVu = FontFile(kDejaVuPath);
    // The damage ranges from cut files to wrong values in otherwise whole ones. The 12 bytes of
    // "header only" end before the first table record, while 400 bytes have room for 24 records of
    // 16 bytes each.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty-ish", "true"},
        {"header only", dejaVu.substr(0, 12)},
        {"directory only", dejaVu.substr(0, 400)},
        {"half", dejaVu.substr(0, dejaVu.size() / 2)},
        {"loca beyond glyf", Damaged([](std::string& f) {
             // A table record holds tag, checksum, offset and length, four bytes each, so +8 is
             // the offset. The new value leaves the table just 8 bytes before the file ends.
             const size_t loca = TableRecord(f, "loca");
             PutBigEndian(f, loca + 8, static_cast<uint32_t>(f.size() - 8), 4);
         })},
        {"glyf length beyond the file",
         Damaged([](std::string& f) { PutBigEndian(f, TableRecord(f, "glyf") + 12, 0x7FFFFFF0, 4); })},
        {"huge glyph count", Damaged([](std::string& f) {
             // The inner read takes the offset of maxp from its record, and +4 skips the table's
             // version to reach the glyph count. If maxp starts at 1000, bytes 1004 and 1005
             // become 0xFFFF, which claims 65,535 glyphs.
             PutBigEndian(f, BigEndian32(f, TableRecord(f, "maxp") + 8) + 4, 0xFFFF, 2);
         })},
        {"truncated Type 1",
         ReadBinary("/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb").substr(0, 3000)},
        {"truncated CFF",
         ReadBinary("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf")
             .substr(0, 5000)},
    };
    for (const auto& [label, font] : cases) {
        // Every case needs its own writer, because they share the name "Damaged" and a name keeps
        // its first result.
        OnePageWriter writer;
        const int registered = writer.Register(font, "Damaged");
        EXPECT_TRUE(registered == PDF_OK || registered == PDF_ERR_WRITER) << label;
        const int drawn = writer.Text("Text AZ \u2022", "", "Damaged");
        // The registration decides the outcome: a font that was accepted must also draw, and one
        // that was refused must give the font error.
        EXPECT_EQ(drawn, registered == PDF_OK ? PDF_OK : PDF_ERR_FONT) << label;
        std::string bytes;
        const int finished = writer.Finish(bytes);
        // Damage FreeType would take is found when the font is made, so the document is kept.
        EXPECT_EQ(finished, PDF_OK) << label;
        // The returned names are of no interest here; the call is made for the PDF check inside
        // it.
        FontNames(bytes);
    }
}

TEST(FontCache, InvalidUtf8ShowsNothingAndKeepsTheDocument) {
    OnePageWriter writer;
    // 0xC3 opens a two-byte character, but a space follows instead of the second byte.
    EXPECT_EQ(writer.Text("bad \xC3 byte", FontFile(kDejaVuPath), "DejaVu"), PDF_OK);
    // These are the first two bytes of a three-byte character such as the euro sign, E2 82 AC, so
    // the text ends in the middle of it.
    EXPECT_EQ(writer.Text("cut short \xE2\x82", FontFile(kDejaVuPath), "DejaVu"), PDF_OK);
    std::string bytes;
    ASSERT_EQ(writer.Finish(bytes), PDF_OK);
    FontNames(bytes);
}
