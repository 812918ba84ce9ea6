/*
 * Checks the operators and objects that drawing calls leave in a finished PDF. The tests build a
 * document in memory, open a content context on a page, call operators named after their PDF
 * counterparts, end the context, write the page and let Save finish the document. That order
 * matters, since the page has to refer to streams that are complete. The result is then compared
 * as raw bytes, through qpdf's view of its objects, or by running a PDF tool on the saved file.
 */
#include "MemoryDocument.h"
#include "QpdfObjects.h"

#include "content/FormXObject.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "fonts/IUsedFont.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// A font whose codes are the characters themselves; enough to see how text operators are written.
class CharacterCodeFont : public IUsedFont {
public:
    // The object must be a font in the same document, because the page's resources will refer to
    // it. twoByte decides between literal strings and hexadecimal codes in the output.
    CharacterCodeFont(ObjectId object, bool twoByte) : object_(object), twoByte_(twoByte) {}
    bool TranslateText(const std::string& utf8, std::vector<GlyphList>& glyphs) override {
        // Makes one glyph for each byte, not for each UTF-8 character, so the mapping is one to
        // one just for ASCII text. New glyphs are appended to what the list already holds.
        for (unsigned char character : utf8)
            glyphs.push_back({character});
        return true;
    }
    Status EncodeForShowing(const std::vector<GlyphList>& glyphs, const std::string&,
                            EncodedText& encoded) override {
        encoded.fontObject = object_;
        encoded.twoByteCodes = twoByte_;
        // Each glyph list must hold at least one entry, as front() is taken unchecked.
        for (const GlyphList& glyph : glyphs)
            encoded.codes.push_back(static_cast<uint16_t>(glyph.front()));
        return Status::Success;
    }
    double AdvanceWidth(const std::string& utf8) const override { return 500.0 * utf8.size(); }

private:
    ObjectId object_;
    bool twoByte_;
};

// Writes a standard font object, so the text the fake font produces renders and checks clean.
ObjectId WriteHelvetica(ObjectsContext& objects) {
    // The dictionary has to be ended before the object around it is closed. Helvetica is one of
    // the standard fonts, so the entry needs neither widths nor an embedded font file.
    const ObjectId id = objects.OpenIndirectObject();
    DictionaryContext* font = objects.OpenDictionary();
    font->WriteKey("Type");
    font->PutNameValue("Font");
    font->WriteKey("Subtype");
    font->PutNameValue("Type1");
    font->WriteKey("BaseFont");
    font->PutNameValue("Helvetica");
    objects.EndDictionary(font);
    objects.CloseIndirectObject();
    return id;
}

// Keeps the finished bytes for text searches and the same bytes on disk for the tools. The path
// lies in the folder held here, so the struct must live as long as the file is used.
struct WrittenDocument {
    std::string bytes;
    std::string path;
    kpdftest::TempFolder folder;
    std::vector<std::string> Contents() { return QpdfObjects(bytes).PageContents(path); }
};

// Finishes the document, so call it after the last page and object have been written.
void Save(WrittenDocument& written, MemoryDocument& document) {
    written.bytes = document.Finish();
    written.path = written.folder.Path("content.pdf");
    kpdftest::WriteFile(written.path, written.bytes);
}

} // namespace

TEST(ContentStream, OnePathIsOneStreamWithAnIndirectLength) {
    MemoryDocument document;
    PDFPage page(PDFRectangle{0, 0, 200, 200});
    PageContentContext* content = StartPageContentContext(document.Document(), page);
    content->q();
    content->w(2);
    content->d({3, 2}, 0);
    content->RG(0.5, 0, 0);
    content->m(10, 10);
    content->l(190, 190);
    content->S();
    content->Q();
    ASSERT_EQ(EndPageContentContext(content), Status::Success);
    // Ending the context also detaches it from the page, so a later start opens a new stream.
    EXPECT_EQ(page.CurrentContentContext(), nullptr);
    ASSERT_EQ(document.Document().WritePage(page), Status::Success);
    WrittenDocument written;
    Save(written, document);
    EXPECT_EQ(kpdftest::CheckPdf(written.path), "");
    const auto streams = written.Contents();
    ASSERT_EQ(streams.size(), 1u);
    // Operators end in CR LF, operands come first, and numbers carry no trailing zeros.
    EXPECT_EQ(streams[0], "q\r\n2 w\r\n[ 3 2 ] 0 d\r\n0.5 0 0 RG\r\n10 10 m\r\n190 190 l\r\nS\r\nQ\r\n");
    // The length is a reference to a separate object because the stream's size is not known when
    // its dictionary is written.
    EXPECT_NE(written.bytes.find("/Length 2 0 R"), std::string::npos);
    // No text was shown, so /Text is absent from the list; the text test below expects both names.
    EXPECT_NE(written.bytes.find("/ProcSet [ /PDF ]"), std::string::npos);
}

TEST(ContentStream, EachDrawingCallAddsAStreamInCallOrder) {
    MemoryDocument document;
    PDFPage page(PDFRectangle{0, 0, 100, 100});
    // Both values are exact binary fractions, so the printed numbers involve no rounding.
    for (const double grey : {0.25, 0.75}) {
        // The context is started anew on the same page each time round, which is what splits the
        // content into two streams.
        PageContentContext* content = StartPageContentContext(document.Document(), page);
        content->q();
        content->rg(grey, grey, grey);
        content->Q();
        EndPageContentContext(content);
    }
    document.Document().WritePage(page);
    WrittenDocument written;
    Save(written, document);
    const auto streams = written.Contents();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "q\r\n0.25 0.25 0.25 rg\r\nQ\r\n");
    EXPECT_EQ(streams[1], "q\r\n0.75 0.75 0.75 rg\r\nQ\r\n");
}

TEST(ContentStream, TextSetsTheFontOnlyWhenItChanges) {
    MemoryDocument document;
    const ObjectId helvetica = WriteHelvetica(document.Objects());
    CharacterCodeFont simple(helvetica, false);
    PDFPage page(PDFRectangle{0, 0, 300, 100});
    PageContentContext* content = StartPageContentContext(document.Document(), page);
    content->q();
    content->BT();
    // Writes nothing yet. The Tf operator appears with the next ShowText, which is why Td comes
    // before it in the expected stream although it was called later.
    content->SelectFont(&simple, 12);
    content->Td(10, 50);
    content->ShowText("a(b)");
    content->ShowText("\\c");
    // The font is the same, but the new size alone calls for another Tf, with the resource name
    // FN1 reused.
    content->SelectFont(&simple, 14);
    content->ShowText("d");
    content->ET();
    content->Q();
    EndPageContentContext(content);
    document.Document().WritePage(page);
    WrittenDocument written;
    Save(written, document);
    EXPECT_EQ(kpdftest::CheckPdf(written.path), "");
    // Parentheses and backslashes are escaped inside a literal string, and the second string has
    // no Tf of its own because nothing changed.
    EXPECT_EQ(written.Contents()[0],
              "q\r\nBT\r\n10 50 Td\r\n/FN1 12 Tf\r\n(a\\(b\\)) Tj\r\n(\\\\c) Tj\r\n/FN1 14 Tf\r\n"
              "(d) Tj\r\nET\r\nQ\r\n");
    EXPECT_NE(written.bytes.find("/ProcSet [ /PDF /Text ]"), std::string::npos);
    // The first two strings together make six characters; cutting there leaves out the "d" and the
    // white space that follow.
    EXPECT_EQ(kpdftest::Run("pdftotext " + kpdftest::Quote(written.path) + " -").output.substr(0, 6),
              "a(b)\\c");
}

TEST(ContentStream, TwoByteCodesAreUppercaseHexAndTextWithoutFontFails) {
    MemoryDocument document;
    CharacterCodeFont composite(WriteHelvetica(document.Objects()), true);
    PDFPage page(PDFRectangle{0, 0, 100, 100});
    PageContentContext* content = StartPageContentContext(document.Document(), page);
    // No font has been selected, so the call fails and leaves nothing in the stream, as the
    // expected content shows.
    EXPECT_EQ(content->ShowText("x"), Status::Failure);
    content->SelectFont(&composite, 10);
    EXPECT_EQ(content->ShowText("AZ"), Status::Success);
    EXPECT_EQ(content->Q(), Status::Failure); // unbalanced: logged, and the operator stays
    EndPageContentContext(content);
    document.Document().WritePage(page);
    WrittenDocument written;
    Save(written, document);
    // 'A' is 0x41 and 'Z' is 0x5A, each written as four digits.
    EXPECT_EQ(written.Contents()[0], "/FN1 10 Tf\r\n<0041005A> Tj\r\nQ\r\n");
}

TEST(ContentStream, RotationTakesMultiplesOfNinetyOnly) {
    // 45 is replaced by 0, while 450 is kept as it is and not reduced to 90.
    const std::pair<int, int> cases[] = {{90, 90}, {45, 0}, {-90, -90}, {450, 450}};
    for (const auto& [asked, written] : cases) {
        PDFPage page(PDFRectangle{0, 0, 10, 10});
        page.SetRotate(asked);
        // Holds for the 45 case too: a replaced angle still counts as set.
        EXPECT_TRUE(page.IsRotationSet());
        EXPECT_EQ(page.Rotation(), written);
    }
}

TEST(ContentStream, GraphicStatesAndFormsAreWrittenAsObjects) {
    MemoryDocument document;
    DocumentContext& context = document.Document();
    ObjectId normal = 0, multiply = 0, refused = 0;
    ASSERT_EQ(context.CreateExtGState(1, 0.5, "Normal", normal), Status::Success);
    ASSERT_EQ(context.CreateExtGState(1, 0.5, "Multiply", multiply), Status::Success);
    // An opacity above 1 is refused.
    EXPECT_EQ(context.CreateExtGState(1.5, 0.5, "Normal", refused), Status::Failure);
    // The id is reserved before the form is written, so that the page can refer to the form by the
    // same number later.
    const ObjectId formId = document.Objects().NewObjectId();
    // The matrix doubles both directions, so the 50 by 50 form covers the whole 100 by 100 page.
    // The final argument asks for the transparency group checked below.
    auto form =
        StartFormXObject(context, PDFRectangle{0, 0, 50, 50}, formId, FormMatrix{2, 0, 0, 2, 0, 0}, true);
    ASSERT_NE(form, nullptr);
    // The name is registered in the form's own resources, not the page's, because the form's
    // content is what uses it.
    const std::string stateName =
        form->Resources().AddMapping(ResourcesDictionary::Kind::ExtGState, multiply);
    form->Content().q();
    form->Content().gs(stateName);
    form->Content().rg(1, 0, 0);
    form->Content().m(0, 0);
    form->Content().l(50, 0);
    form->Content().l(50, 50);
    form->Content().h();
    form->Content().f();
    form->Content().Q();
    ASSERT_EQ(EndFormXObject(context, *form), Status::Success);

    PDFPage page(PDFRectangle{0, 0, 100, 100});
    PageContentContext* content = StartPageContentContext(context, page);
    const std::string formName = page.Resources().AddMapping(ResourcesDictionary::Kind::Form, formId);
    content->q();
    content->Do(formName);
    content->Q();
    EndPageContentContext(content);
    // The rotation must be set before WritePage, which writes the page's dictionary.
    page.SetRotate(-90);
    context.WritePage(page);
    WrittenDocument written;
    Save(written, document);
    EXPECT_EQ(kpdftest::CheckPdf(written.path), "");
    QpdfObjects objects(written.bytes);
    const Json::Value& gsNormal = objects.Object(std::to_string(normal) + " 0 R");
    EXPECT_EQ(gsNormal["/ca"].asDouble(), 0.5);
    // Normal is the default blend mode and is left out, whereas Multiply has to be written.
    EXPECT_FALSE(gsNormal.isMember("/BM"));
    EXPECT_EQ(objects.Object(std::to_string(multiply) + " 0 R")["/BM"].asString(), "/Multiply");
    const Json::Value& formObject = objects.Object(std::to_string(formId) + " 0 R");
    EXPECT_EQ(formObject["/Subtype"].asString(), "/Form");
    EXPECT_EQ(formObject["/Group"]["/S"].asString(), "/Transparency");
    EXPECT_EQ(formObject["/Matrix"].size(), 6u);
    EXPECT_EQ(written.Contents()[0], "q\r\n/Fm1 Do\r\nQ\r\n");
    EXPECT_NE(written.bytes.find("/Rotate -90"), std::string::npos);
    // The form paints red through the page.
    const std::string ppm = written.folder.Path("page");
    kpdftest::Run("pdftoppm -r 18 -png -singlefile " + kpdftest::Quote(written.path) + " " +
                  kpdftest::Quote(ppm));
    // pdftoppm adds the ".png" itself. The file's existence shows that the page could be rendered;
    // its colours are not compared.
    EXPECT_TRUE(kpdftest::Exists(ppm + ".png"));
}
