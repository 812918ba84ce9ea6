/*
 * Writes a small one-page PDF in memory, with or without encryption, and has outside programs
 * judge the result. The bytes go to a temporary folder, where qpdf, Poppler and MuPDF open them
 * with right and wrong passwords. One test decrypts the file and compares its strings and page
 * content with a plain twin; the last looks at the stream length under AES. The command line tools
 * must be installed, since the checks rest on their exit codes and output.
 */
#include "MemoryDocument.h"
#include "QpdfObjects.h"

#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "engine/PdfTextString.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <json/reader.h>

using namespace kestrel;
using kpdftest::Quote;

namespace {

// One page with a red square, a title and an author, written with or without encryption.
std::string WriteSample(int version, const EncryptionOptions& encryption) {
    // Streams are compressed here, so tests that compare page content must decode it first.
    MemoryDocument document(version, true, encryption);
    DocumentContext& context = document.Document();
    // The parentheses are also the delimiters of PDF literal strings, and the Greek capital omega
    // is outside PDFDocEncoding, so neither string is plain text to write.
    context.Information().title = PdfTextStringFromUTF8("Secret (report)");
    context.Information().author = PdfTextStringFromUTF8("\xCE\xA9mega");
    PDFPage page(PDFRectangle{0, 0, 100, 100});
    PageContentContext* content = StartPageContentContext(context, page);
    content->q();
    content->rg(1, 0, 0);
    content->m(10, 10);
    content->l(90, 10);
    content->l(90, 90);
    content->l(10, 90);
    content->h();
    content->f();
    content->Q();
    // The content must be ended before the page is written, and the page written before Finish
    // closes the document.
    EndPageContentContext(content);
    context.WritePage(page);
    return document.Finish();
}

EncryptionOptions Encrypted(const std::string& user, const std::string& owner, uint32_t flags = 0x4) {
    EncryptionOptions options;
    options.enabled = true;
    options.userPassword = user;
    options.ownerPassword = owner;
    options.userPermissionFlags = flags;
    return options;
}

// Asks qpdf for the encryption entry of its JSON report. If qpdf prints nothing, root stays null
// and so does the result, whose fields then read as false or 0 and fail the caller's checks.
Json::Value EncryptionParameters(const std::string& path, const std::string& password) {
    // Standard error is discarded so that a warning cannot end up inside the JSON text.
    const std::string text = kpdftest::Run("qpdf --password=" + Quote(password) +
                                           " --json=2 --json-key=encrypt " + Quote(path) + " 2>/dev/null")
                                 .output;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    return root["encrypt"];
}

// The decoded content stream of the first page (qpdf renumbers objects when it decrypts).
std::string FirstPageContent(const std::string& path) {
    QpdfObjects objects(kpdftest::ReadFile(path));
    // References appear in the JSON as strings such as "5 0 R", which serve as keys for the next
    // lookup: root, page tree, first page.
    const Json::Value& pages = objects.Object(objects.Root()["/Pages"].asString());
    const Json::Value& page = objects.Object(pages["/Kids"][0].asString());
    // stoi stops at the first space, so "5 0 R" gives object 5. This needs /Contents to be a
    // single reference, not an array.
    return kpdftest::StreamData(path, std::stoi(page["/Contents"].asString()));
}

// The version and flags passed to the writer, followed by the encryption parameters qpdf should
// report for them.
struct Family {
    int version;
    uint32_t flags;
    int V, R, bits;
    const char* method;
};

// Version 13 appears twice because the flags alone change the result: 0x4 gives revision 2, while
// 0x804 needs revision 3 with the same 40-bit key. AES starts at version 16.
const Family kFamilies[] = {
    {13, 0x4, 1, 2, 40, "RC4"},  {13, 0x804, 1, 3, 40, "RC4"},  {14, 0x4, 2, 3, 128, "RC4"},
    {15, 0x4, 2, 3, 128, "RC4"}, {16, 0x4, 4, 4, 128, "AESv2"}, {17, 0x4, 4, 4, 128, "AESv2"},
};

} // namespace

TEST(EncryptedDocument, EachFamilyOpensWithItsPasswordsInEveryReader) {
    kpdftest::TempFolder folder;
    for (const Family& family : kFamilies) {
        SCOPED_TRACE("version " + std::to_string(family.version));
        const std::string path = folder.Path("encrypted-" + std::to_string(family.version) + ".pdf");
        kpdftest::WriteFile(path, WriteSample(family.version, Encrypted("user", "owner", family.flags)));
        EXPECT_EQ(kpdftest::Run("qpdf --password=user --check " + Quote(path)).exitCode, 0);
        EXPECT_EQ(kpdftest::Run("qpdf --password=owner --check " + Quote(path)).exitCode, 0);
        // Without this check, a file that was not encrypted at all could pass the two above.
        EXPECT_NE(kpdftest::Run("qpdf --password=wrong --check " + Quote(path)).exitCode, 0);
        const Json::Value encrypt = EncryptionParameters(path, "owner");
        EXPECT_TRUE(encrypt["encrypted"].asBool());
        EXPECT_EQ(encrypt["parameters"]["V"].asInt(), family.V);
        EXPECT_EQ(encrypt["parameters"]["R"].asInt(), family.R);
        EXPECT_EQ(encrypt["parameters"]["bits"].asInt(), family.bits);
        EXPECT_EQ(encrypt["parameters"]["method"].asString(), family.method);
        // The two lowest bits are cleared and the bits of 0xFFFFF0C0 are set, then the value is
        // read as signed: flags 0x4 give 0xFFFFF0C4, which is -3900.
        EXPECT_EQ(encrypt["parameters"]["P"].asInt(), static_cast<int>((family.flags & ~3u) | 0xFFFFF0C0u));
        EXPECT_EQ(
            kpdftest::Run("pdftoppm -r 10 -upw user " + Quote(path) + " " + Quote(folder.Path("poppler")))
                .exitCode,
            0);
        EXPECT_NE(
            kpdftest::Run("pdftoppm -r 10 -upw wrong " + Quote(path) + " " + Quote(folder.Path("poppler")))
                .exitCode,
            0);
        EXPECT_EQ(kpdftest::Run("mutool draw -p user -r 10 -o " + Quote(folder.Path("mupdf.png")) + " " +
                                Quote(path))
                      .exitCode,
                  0);
    }
}

TEST(EncryptedDocument, EmptyUserPasswordOpensWithoutAny) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("open.pdf");
    kpdftest::WriteFile(path, WriteSample(15, Encrypted("", "")));
    EXPECT_EQ(kpdftest::CheckPdf(path), "");
    const std::string info = kpdftest::Run("pdfinfo " + Quote(path)).output;
    // Both checks are needed: the absence of "no" would also hold if pdfinfo had printed nothing.
    EXPECT_NE(info.find("Encrypted:"), std::string::npos) << info;
    EXPECT_EQ(info.find("Encrypted:      no"), std::string::npos) << info;
    EXPECT_EQ(kpdftest::Run("pdftotext " + Quote(path) + " -").exitCode, 0);
}

TEST(EncryptedDocument, DecryptingGivesBackThePlainDocument) {
    kpdftest::TempFolder folder;
    // One version for each of 40-bit RC4, 128-bit RC4 and AES, as in the family table.
    for (int version : {13, 15, 17}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string plainPath = folder.Path("plain.pdf");
        const std::string encryptedPath = folder.Path("encrypted.pdf");
        const std::string plain = WriteSample(version, EncryptionOptions());
        const std::string encrypted = WriteSample(version, Encrypted("user", "owner"));
        kpdftest::WriteFile(plainPath, plain);
        kpdftest::WriteFile(encryptedPath, encrypted);
        // The strings are not readable in the file, but the identifier in the trailer is.
        EXPECT_EQ(encrypted.find("Secret"), std::string::npos);
        EXPECT_NE(encrypted.find("/ID [ <"), std::string::npos);
        EXPECT_EQ(plain.find("/ID"), std::string::npos);
        const std::string decryptedPath = folder.Path("decrypted.pdf");
        ASSERT_EQ(kpdftest::Run("qpdf --password=user --decrypt " + Quote(encryptedPath) + " " +
                                Quote(decryptedPath))
                      .exitCode,
                  0);
        QpdfObjects plainObjects(plain);
        QpdfObjects decryptedObjects(kpdftest::ReadFile(decryptedPath));
        // The Info dictionary is reached through each file's own trailer, since its object number
        // may differ between the two.
        const Json::Value& plainInfo = plainObjects.Object(plainObjects.Trailer()["/Info"].asString());
        const Json::Value& decryptedInfo =
            decryptedObjects.Object(decryptedObjects.Trailer()["/Info"].asString());
        EXPECT_EQ(decryptedInfo["/Title"], plainInfo["/Title"]);
        EXPECT_EQ(decryptedInfo["/Author"], plainInfo["/Author"]);
        EXPECT_EQ(FirstPageContent(decryptedPath), FirstPageContent(plainPath));
        // Comparing the two files alone would miss an error they share, so the plain content is
        // also checked against fixed text.
        EXPECT_EQ(FirstPageContent(plainPath),
                  "q\r\n1 0 0 rg\r\n10 10 m\r\n90 10 l\r\n90 90 l\r\n10 90 l\r\nh\r\nf\r\nQ\r\n");
    }
}

// The 4 passed to OpenRawStream counts plain bytes. AES adds a 16-byte vector and pads the data to
// 16 bytes, so 32 bytes are written, and closing must succeed although 32 differs from 4.
TEST(EncryptedDocument, RawStreamsOfKnownLengthMeasureTheirLengthUnderAes) {
    MemoryDocument document(17, true, Encrypted("user", "owner"));
    ObjectsContext& objects = document.Objects();
    objects.OpenIndirectObject();
    auto stream = objects.OpenRawStream(nullptr, 4);
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>("data"), 4);
    ASSERT_EQ(objects.CloseStream(*stream), Status::Success);
    EXPECT_EQ(stream->Length(), 32); // vector and one padded block
    const std::string bytes = document.Finish();
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("raw.pdf"), bytes);
    // qpdf reads the stream by its written length, so a 4 left in the dictionary would be reported
    // here.
    EXPECT_EQ(kpdftest::Run("qpdf --password=user --check " + Quote(folder.Path("raw.pdf"))).exitCode, 0);
}
