/*
 * Checks how JSON texts become writer settings, writer options and log settings. Most cases go
 * through Read, which runs ReadConfiguration over freshly built objects, so an expected value is
 * either a default left alone or the effect of a key. Broken JSON, encrypted archival output and
 * passwords that cannot be encoded put a reason into problem. The tested keys with a wrong type or
 * range leave problem empty and fall back to a default. The last two tests call the reader of
 * document information and the brace counter directly.
 */
#include "interface/Configuration.h"
#include "base/JsonText.h"
#include "interface/WriterInstance.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

struct Read {
    WriterSettings settings;
    WriterOptions options;
    LogSettings log;
    // Must stay the last member. Members are built in the order of their declaration, and the
    // initialiser of problem fills the three objects above, which therefore have to exist already.
    std::string problem;
    explicit Read(const std::string& json) : problem(ReadConfiguration(json, settings, options, log)) {}
};

// A quality of -1 means that none is in force.
struct SettingsCase {
    const char* json;
    int compression, pdfVersion, quality;
};

} // namespace

// The stored compression can differ from the key: 1 gives 2 and 4 gives 7. Compression 5 brings
// quality 80 and compression 6 brings 40 unless a valid quality is given, so 101 falls back to 80.
// With compression 2 a quality is dropped. Output type 2 turns compression 6 into 5 and takes 80
// even though 10 was asked for.
TEST(Configuration, CompressionVersionAndQuality) {
    // The version is raised where other keys need more: 13 becomes 14 with compression 4 and 15
    // with compression 6 or docCompressor. In a string only the first decimal counts, so "1.45"
    // gives 14. As a number 14.0 is whole and accepted, while 14.5 and 18 leave the default 15.
    const SettingsCase cases[] = {
        {"{\"compression\": 1}", 2, 15, -1},
        {"{\"compression\": 4}", 7, 15, -1},
        {"{\"version\": 13, \"compression\": 4}", 7, 14, -1},
        {"{\"compression\": 9}", 0, 15, -1},
        {"{\"version\": 13, \"compression\": 6}", 6, 15, 40},
        {"{\"version\": \"1.45\"}", 0, 14, -1},
        {"{\"version\": \"1.7\"}", 0, 17, -1},
        {"{\"version\": 18}", 0, 15, -1},
        {"{\"version\": \"one\"}", 0, 15, -1},
        {"{\"version\": 14.0}", 0, 14, -1},
        {"{\"version\": 14.5}", 0, 15, -1},
        {"{\"compression\": 5}", 5, 15, 80},
        {"{\"compression\": 5, \"quality\": 101}", 5, 15, 80},
        {"{\"compression\": 5, \"quality\": 30}", 5, 15, 30},
        {"{\"compression\": 2, \"quality\": 50}", 2, 15, -1},
        {"{\"quality\": 50}", 0, 15, 50},
        {"{\"compression\": \"5\"}", 0, 15, -1},
        {"{\"compression\": 5000000000}", 0, 15, -1},
        {"{\"pdfOutputType\": 1, \"compression\": 3}", 8, 15, -1},
        {"{\"pdfOutputType\": 2, \"compression\": 6, \"quality\": 10}", 5, 15, 80},
        {"{\"version\": 13, \"pdfOutputType\": 3}", 0, 15, -1},
        {"{\"version\": 13, \"pdfOutputType\": 2}", 0, 13, -1},
        {"{\"version\": 13, \"docCompressor\": {\"enabled\": true}}", 0, 15, -1},
    };
    for (const SettingsCase& test : cases) {
        const Read read(test.json);
        EXPECT_EQ(read.settings.compression, test.compression) << test.json;
        EXPECT_EQ(read.settings.pdfVersion, test.pdfVersion) << test.json;
        EXPECT_EQ(read.settings.quality, test.quality) << test.json;
    }
}

// Type 1 takes its size from pageWidth and pageHeight, but only when both are present and
// positive; otherwise neither is kept. Fractions are cut off, so 500.7 gives 500. An unknown type
// such as 10 gives no size.
TEST(Configuration, PageTypesGiveFixedSizes) {
    const std::tuple<const char*, int, int> cases[] = {
        {"{\"pageType\": 2}", 595, 842},
        {"{\"pageType\": 9}", 1008, 612},
        {"{\"pageType\": 1, \"pageWidth\": 500}", 0, 0},
        {"{\"pageType\": 1, \"pageWidth\": 500.7, \"pageHeight\": 300}", 500, 300},
        {"{\"pageType\": 1, \"pageWidth\": -5, \"pageHeight\": 300}", 0, 0},
        {"{\"pageType\": 10}", 0, 0},
    };
    for (const auto& [json, width, height] : cases) {
        const Read read(json);
        EXPECT_EQ(read.settings.pageWidth, width) << json;
        EXPECT_EQ(read.settings.pageHeight, height) << json;
    }
}

// Both ends of the range 1 to 65535 are accepted. One step outside gives 300, as does a fraction,
// which is refused here and not cut off as it is for pageWidth.
TEST(Configuration, DefaultResolutionIsWholeDotsPerInch) {
    const std::pair<const char*, int> cases[] = {
        {"{}", 300},
        {"{\"defaultResolution\": 96}", 96},
        {"{\"defaultResolution\": 1}", 1},
        {"{\"defaultResolution\": 65535}", 65535},
        {"{\"defaultResolution\": 0}", 300},
        {"{\"defaultResolution\": 65536}", 300},
        {"{\"defaultResolution\": -72}", 300},
        {"{\"defaultResolution\": 96.5}", 300},
        {"{\"defaultResolution\": \"96\"}", 300},
    };
    for (const auto& [json, dpi] : cases)
        EXPECT_EQ(Read(json).settings.defaultResolution, dpi) << json;
}

// Only a JSON true switches this on. The number 1 and the string "true" are of the wrong type and
// leave it off.
TEST(Configuration, Jbig2LossyIsABoolean) {
    const std::pair<const char*, bool> cases[] = {
        {"{}", false},
        {"{\"jbig2Lossy\": true}", true},
        {"{\"jbig2Lossy\": false}", false},
        {"{\"jbig2Lossy\": 1}", false},
        {"{\"jbig2Lossy\": \"true\"}", false},
    };
    for (const auto& [json, lossy] : cases)
        EXPECT_EQ(Read(json).settings.jbig2Lossy, lossy) << json;
}

// While enabled is false the other keys of the group have no effect, so the sensitivity stays 50
// despite the 10. Once enabled, each key is judged alone: 10 is taken, while a compressLevel of
// 101 falls back to 50. The quality of 60 outside the group reaches both the JPEG and the JPEG
// 2000 setting.
TEST(Configuration, ColourClusteringSettingsOnlyWhenEnabled) {
    const Read disabled("{\"docCompressor\": {\"enabled\": false, \"sensitivity\": 10}}");
    EXPECT_FALSE(disabled.settings.docCompressorEnabled);
    EXPECT_EQ(disabled.settings.clusterSensitivity, 50);
    const Read enabled("{\"compression\": 5, \"quality\": 60, \"docCompressor\": {\"enabled\": true, "
                       "\"sensitivity\": 10, \"compressLevel\": 101, \"bwCompression\": 2}}");
    EXPECT_TRUE(enabled.settings.docCompressorEnabled);
    EXPECT_EQ(enabled.settings.clusterSensitivity, 10);
    EXPECT_EQ(enabled.settings.clusterCompressLevel, 50);
    EXPECT_EQ(enabled.settings.clusterBackgroundCompression, 5);
    EXPECT_EQ(enabled.settings.clusterBwCompression, 2);
    EXPECT_EQ(enabled.settings.clusterJpegQuality, 60);
    EXPECT_EQ(enabled.settings.clusterJp2kQuality, 60);
    EXPECT_EQ(enabled.settings.pdfVersion, 15);
}

// Archival output overrides embedFonts but leaves compressStreams as asked. An encryptOptions
// group that is present but disabled is no conflict.
TEST(Configuration, ArchivalOutputForcesFonts) {
    const Read read("{\"pdfOutputType\": 2, \"compression\": 6, \"createOptions\": {\"embedFonts\": false, "
                    "\"compressStreams\": false}, \"encryptOptions\": {\"enabled\": false}}");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.settings.pdfOutputType, 2);
    EXPECT_EQ(read.settings.compression, 5);
    EXPECT_EQ(read.settings.quality, 80);
    EXPECT_TRUE(read.options.embedFonts);
    EXPECT_FALSE(read.options.compressStreams);
}

TEST(Configuration, EncryptedArchivalOutputIsRefused) {
    for (int outputType = 1; outputType <= 4; ++outputType) {
        const Read read("{\"pdfOutputType\": " + std::to_string(outputType) +
                        ", \"encryptOptions\": {\"enabled\": true, \"userPassword\": \"x\"}}");
        // The message has to name the key with its value, so that the caller can tell which of the
        // two conflicting settings was meant.
        EXPECT_NE(read.problem.find("\"pdfOutputType\" " + std::to_string(outputType)), std::string::npos)
            << read.problem;
    }
    // Out of range, the key is ignored and so is nothing else.
    EXPECT_EQ(Read("{\"pdfOutputType\": 5, \"encryptOptions\": {\"enabled\": true}}").problem, "");
}

TEST(Configuration, PasswordsAreTakenInPdfDocEncoding) {
    const Read read("{\"encryptOptions\": {\"enabled\": true, \"userPassword\": \"caf\xC3\xA9\", "
                    "\"ownerPassword\": \"\\u20ac\\u2022\\t\"}}");
    EXPECT_EQ(read.problem, "");
    // The accented letter has the same code, E9, in Latin-1. The euro sign (A0) and the bullet
    // (80) do not, so they show that PDFDocEncoding is really used.
    EXPECT_EQ(read.options.encryption.userPassword, "caf\xE9");
    EXPECT_EQ(read.options.encryption.ownerPassword, "\xA0\x80\t");
    const std::pair<const char*, const char*> refused[] = {
        {"\"userPassword\": \"\xE6\x97\xA5\"", "\"userPassword\""}, // no PDFDocEncoding code
        {"\"ownerPassword\": \"a\xFF\"", "\"ownerPassword\""},      // not UTF-8
        {"\"userPassword\": \"\\u0000\"", "\"userPassword\""},      // undefined in PDFDocEncoding
    };
    // Each refusal must name the password at fault, user or owner.
    for (const auto& [password, key] : refused) {
        const Read bad(std::string("{\"encryptOptions\": {\"enabled\": true, ") + password + "}}");
        EXPECT_NE(bad.problem.find(key), std::string::npos) << password << ": " << bad.problem;
    }
    // A disabled handler reads no password at all.
    EXPECT_EQ(Read("{\"encryptOptions\": {\"userPassword\": \"\xE6\x97\xA5\"}}").problem, "");
}

TEST(Configuration, EncryptionAndLogOptions) {
    const Read read(
        "{\"encryptOptions\": {\"enabled\": true, \"userPassword\": \"u\", \"ownerPassword\": \"o\", "
        "\"userPermissionFlags\": 4294967295}, \"logOptions\": {\"useLog\": true, \"startWithBOM\": "
        "true, \"logFileLocation\": \"trace.txt\"}}");
    EXPECT_TRUE(read.options.encryption.enabled);
    EXPECT_EQ(read.options.encryption.userPassword, "u");
    EXPECT_EQ(read.options.encryption.ownerPassword, "o");
    // The flags fill all 32 bits, so this value is lost if it passes through a signed int.
    EXPECT_EQ(read.options.encryption.userPermissionFlags, 4294967295u);
    EXPECT_TRUE(read.log.useLog);
    EXPECT_TRUE(read.log.startWithBOM);
    EXPECT_EQ(read.log.logFileLocation, "trace.txt");
    const Read negative("{\"encryptOptions\": {\"enabled\": true, \"userPermissionFlags\": -1}}");
    // A negative number is not wrapped round to 4294967295; it gives 1.
    EXPECT_EQ(negative.options.encryption.userPermissionFlags, 1u);
}

TEST(Configuration, TextsThatAreNotOneJsonObjectAreRefusedWithTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"{", "Line 1, Column 2"},
        {"{\"version\": }", "Line 1, Column 13"},
        {"{\"version\": 13,\n \"compression\": 5 \"quality\": 3}", "Line 2, Column 19"},
        {"{\"version\": 13}, \"compression\": 5}", "Line 1, Column 16"}, // closed too early
        {"[]", "not a JSON object"},
        {"null", "not a JSON object"},
        {" ", "Line 1, Column 2"},
    };
    for (const auto& [json, where] : cases) {
        const Read read(json);
        EXPECT_NE(read.problem.find(where), std::string::npos) << json << ": " << read.problem;
        EXPECT_EQ(read.problem.find('\n'), std::string::npos) << read.problem;
        // A refused text must change nothing, even where valid keys come before the error: version
        // 13 was already read in the third and fourth cases, yet 15 remains.
        EXPECT_EQ(read.settings.pdfVersion, 15) << json;
        EXPECT_EQ(read.settings.compression, 0) << json;
    }
}

TEST(Configuration, KeysOfTheWrongTypeAreIgnored) {
    // A group that is not an object, like createOptions here, is passed over as a whole, and its
    // settings keep their defaults.
    const Read read("{\"jpegMode\": true, \"compression\": \"5\", \"createOptions\": 3}");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.settings.jpegMode, 0);
    EXPECT_EQ(read.settings.compression, 0);
    EXPECT_TRUE(read.options.compressStreams);
    EXPECT_EQ(Read("{\"jpegMode\": 2.9}").settings.jpegMode, 2);
}

// Key names are matched exactly, so keyWords counts and keywords does not. A number as author is
// passed over, and so is the 3 among the font folders, without losing the strings around it. The
// present time is handed in, which keeps the expected modDate independent of the clock.
TEST(DocumentInformationKeys, TextsDatesAndFontFolders) {
    DocumentInformation info;
    std::vector<std::string> folders;
    ReadDocumentInformation(
        "{\"title\": \"T\", \"keyWords\": \"k\", \"keywords\": \"ignored\", \"author\": 5, "
        "\"creationDate\": \"D:20200101\", \"systemFontPath\": [\"/a\", 3, \"/b\"]}",
        info, folders, DocumentDate::AtEpochSeconds(1700000000));
    EXPECT_EQ(info.title, "T");
    EXPECT_EQ(info.keywords, "k");
    EXPECT_EQ(info.author, "");
    EXPECT_EQ(info.creationDate.ToPdfString(), "D:20200101");
    EXPECT_EQ(info.modDate.ToPdfString(), "D:20231114221320Z"); // the date the text leaves out is now
    EXPECT_EQ(folders, (std::vector<std::string>{"/a", "/b"}));
}

// A quick test and no parser: the first byte must be an opening brace, and the answer is true once
// the braces balance, whatever follows. ReadConfiguration is stricter and refuses text behind the
// object. A null pointer is allowed and gives false.
TEST(IsJsonObject, CountsBracesFromTheFirstByte) {
    EXPECT_TRUE(json::IsJsonObject("{}"));
    EXPECT_TRUE(json::IsJsonObject("{\"a\": {\"b\": 1}} trailing"));
    EXPECT_FALSE(json::IsJsonObject(nullptr));
    EXPECT_FALSE(json::IsJsonObject(""));
    EXPECT_FALSE(json::IsJsonObject(" {}"));
    EXPECT_FALSE(json::IsJsonObject("{\"a\": {\"b\": 1}"));
}
