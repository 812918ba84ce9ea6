/*
 * Builds small documents in memory from JSON configurations and checks, with outside readers and
 * by searching the bytes, whether their encryptOptions took effect. The tests that need qpdf,
 * mutool or pdfinfo first store the bytes in a temporary folder, because those tools read files;
 * the last test looks at the bytes directly. A password counts as working when the tool's exit
 * code is 0.
 */
#include "WriterHarness.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using kpdftest::Quote;

// The configuration's encryptOptions reach the document: the version picks the handler.
TEST(EncryptionOptions, ConfigurationProtectsTheDocument) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("protected.pdf");
    kpdftest::WriteFile(
        path, WriteBlankPages("{\"version\": 17, \"title\": \"Hidden\", \"encryptOptions\": "
                              "{\"enabled\": true, \"userPassword\": \"u\", \"ownerPassword\": \"o\"}}",
                              2));
    // The user password is not empty, so a reader that is given none has to fail.
    EXPECT_NE(kpdftest::Run("qpdf --check " + Quote(path)).exitCode, 0);
    const auto shown = kpdftest::Run("qpdf --password=u --show-encryption " + Quote(path));
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.output.find("R = 4"), std::string::npos) << shown.output;
    // -3904 is 0xFFFFF0C0: the permission bits 3 to 6 and 9 to 12 are all clear.
    EXPECT_NE(shown.output.find("P = -3904"), std::string::npos)
        << shown.output; // default flags grant nothing
    EXPECT_NE(shown.output.find("AESv2"), std::string::npos) << shown.output;
    EXPECT_EQ(kpdftest::Run("qpdf --password=u --check " + Quote(path)).exitCode, 0);
    // The title is stored as an encrypted string, so reading it back shows that strings, too, were
    // encrypted with the document's key.
    EXPECT_NE(kpdftest::Run("pdfinfo -upw u " + Quote(path)).output.find("Hidden"), std::string::npos);
}

// Readers turn a typed password into PDFDocEncoding for these handlers, so the file is keyed the same way.
TEST(EncryptionOptions, NonAsciiPasswordsOpenWhereReadersConvertThem) {
    kpdftest::TempFolder folder;
    for (const char* version : {"13", "15", "17"}) {
        const std::string path = folder.Path(std::string("accented-") + version + ".pdf");
        // The JSON carries UTF-8: the accented letter is C3 A9 and the euro sign E2 82 AC, while
        // PDFDocEncoding has one byte for each, E9 and A0.
        const std::string config = std::string("{\"version\": ") + version +
                                   ", \"encryptOptions\": {\"enabled\": true, \"userPassword\": "
                                   "\"caf\xC3\xA9\", \"ownerPassword\": \"\xE2\x82\xACuro\"}}";
        kpdftest::WriteFile(path, WriteBlankPages(config.c_str(), 1));
        for (const char* password : {"caf\xC3\xA9", "\xE2\x82\xACuro"}) {
            EXPECT_EQ(kpdftest::Run("mutool info -p " + Quote(password) + " " + Quote(path)).exitCode, 0)
                << version << " " << password;
            EXPECT_EQ(
                kpdftest::Run("qpdf --password=" + Quote(password) + " --check " + Quote(path)).exitCode, 0)
                << version << " " << password;
        }
        // These differ from the user password in the accent alone, so a conversion that dropped or
        // flattened it would let them in.
        for (const char* wrong : {"cafe", "caf\xC3\xA8"}) {
            EXPECT_NE(kpdftest::Run("mutool info -p " + Quote(wrong) + " " + Quote(path)).exitCode, 0)
                << version << " " << wrong;
            EXPECT_NE(kpdftest::Run("qpdf --password=" + Quote(wrong) + " --check " + Quote(path)).exitCode,
                      0)
                << version << " " << wrong;
        }
    }
}

// Encryption needs "enabled" to be true: a password alone does not switch it on, and a value that
// is not an object is passed over without costing the document.
TEST(EncryptionOptions, DisabledOrAbsentMeansAPlainDocument) {
    for (const char* config :
         {"{\"encryptOptions\": {\"enabled\": false, \"userPassword\": \"u\"}}",
          "{\"encryptOptions\": {\"userPassword\": \"u\"}}", "{\"encryptOptions\": 7}"}) {
        const std::string bytes = WriteBlankPages(config, 1);
        EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos) << config;
        EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "") << config;
    }
}
