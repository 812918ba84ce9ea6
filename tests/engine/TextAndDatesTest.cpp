/*
 * Checks the text and date values that go into a PDF: UTF-8 converted to PDF text strings and
 * back, UTF-16 input, dates in their PDF and XMP forms, and the parsing of an epoch given as text.
 * Most tests compare exact strings, so a change in precision, byte order or zone notation shows up
 * at once.
 */
#include "engine/DocumentDate.h"
#include "engine/PdfTextString.h"
#include "engine/UnicodeString.h"
#include "platform/SourceDateEpoch.h"

#include <gtest/gtest.h>

using namespace kestrel;

TEST(PdfTextString, UsesPdfDocEncodingWhenEveryCharacterHasACode) {
    // U+00E9 has the same value in PDFDocEncoding, so one byte, E9, replaces the two of UTF-8 and
    // no byte order mark is written.
    EXPECT_EQ(PdfTextStringFromUTF8("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(PdfTextStringFromUTF8("\xE2\x80\xA2 \xE2\x82\xAC"), "\x80 \xA0"); // bullet and euro
}

TEST(PdfTextString, FallsBackToUtf16WithByteOrderMark) {
    // Omega, U+03A9, has no PDFDocEncoding code, so the whole string becomes big-endian UTF-16:
    // the mark FE FF, then 03 A9.
    EXPECT_EQ(PdfTextStringFromUTF8("\xCE\xA9"), std::string("\xFE\xFF\x03\xA9", 4));
    // Beyond the basic plane: a surrogate pair.
    EXPECT_EQ(PdfTextStringFromUTF8("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
}

TEST(PdfTextString, ReplacesMalformedSequencesAndKeepsTheRest) {
    // C3 announces a two-byte sequence, but "(" cannot continue it. Only C3 becomes U+FFFD and "("
    // is kept. U+FFFD has no single-byte code, so the result is UTF-16: a two-byte mark plus six
    // units of two bytes, 14 in all.
    EXPECT_EQ(PdfTextStringFromUTF8("ab\xC3(cd"), std::string("\xFE\xFF\0a\0b\xFF\xFD\0(\0c\0d", 14));
    EXPECT_EQ(PdfTextStringFromUTF8("A\xFF"), std::string("\xFE\xFF\0A\xFF\xFD", 6));
    EXPECT_EQ(PdfTextStringToUTF8(PdfTextStringFromUTF8("\xCE\xA9 and \xE2\x80\xA2")),
              "\xCE\xA9 and \xE2\x80\xA2");
}

TEST(UnicodeString, RefusesBrokenUtf16) {
    UnicodeString text;
    // One byte is half a UTF-16 unit.
    EXPECT_EQ(text.FromUTF16BE(std::string("\x00", 1)), Status::Failure);
    // D83D is a high surrogate and must be followed by a low one; 0041 is not.
    EXPECT_EQ(text.FromUTF16BE(std::string("\xD8\x3D\x00\x41", 4)), Status::Failure);
    // The same object is used again after two failures and must end up holding just the new
    // character.
    EXPECT_EQ(text.FromUTF16LE(std::string("\x41\x00", 2)), Status::Success);
    EXPECT_EQ(text.CodePoints(), std::vector<char32_t>{U'A'});
}

// One PDF date and the two forms it must be written back in.
struct DateCase {
    const char* input;
    const char* pdf;
    const char* xmp;
};

TEST(DocumentDate, ReadsFixedPlacesAndWritesOnlyTheFieldsThatAreSet) {
    const DateCase cases[] = {
        {"D:20240102030405+08'00'", "D:20240102030405+08'00'", "2024-01-02T03:04:05+08:00"},
        {"D:20240102", "D:20240102", "2024-01-02"},
        {"D:2024", "D:2024", "2024"},
        {"D:20240102030405Z", "D:20240102030405Z", "2024-01-02T03:04:05Z"},
        {"D:20240102030405-05'30'", "D:20240102030405-05'30'", "2024-01-02T03:04:05-05:30"},
        {"D:202401020304", "D:202401020304", "2024-01-02T03:04"},
        {"2024-01-02", "", ""},
    };
    for (const DateCase& date : cases) {
        const DocumentDate parsed = DocumentDate::FromPdfString(date.input);
        EXPECT_EQ(parsed.ToPdfString(), date.pdf) << date.input;
        EXPECT_EQ(parsed.ToXmpString(), date.xmp) << date.input;
    }
}

TEST(DocumentDate, NowCarriesTheZone) {
    const DocumentDate now = DocumentDate::Now();
    EXPECT_TRUE(now.IsSet());
    EXPECT_NE(now.relation, DocumentDate::UTCRelation::Undefined);
    // 17 is the shortest full form: "D:", 14 digits from year to second, and at least one
    // character for the zone.
    EXPECT_EQ(now.ToPdfString().size() >= 17, true);
}

TEST(DocumentDate, EpochSecondsAreUtc) {
    // 951782400 falls on 29 February 2000, a leap day in a century year. The last case is the
    // final second that a four-digit year can express.
    const std::pair<int64_t, const char*> cases[] = {{0, "D:19700101000000Z"},
                                                     {1700000000, "D:20231114221320Z"},
                                                     {951782400, "D:20000229000000Z"},
                                                     {platform::kLastPdfDateSecond, "D:99991231235959Z"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DocumentDate::AtEpochSeconds(seconds).ToPdfString(), text) << seconds;
    }
    EXPECT_EQ(DocumentDate::AtEpochSeconds(1700000000).ToXmpString(), "2023-11-14T22:13:20Z");
}

TEST(SourceDateEpoch, OnlyDigitsUpToTheLastPdfDate) {
    using State = platform::SourceDateEpoch::State;
    // The limit is inclusive: 253402300799 is accepted and one more is not. Leading zeros do not
    // count towards it, and a number too long for 64 bits must be refused rather than wrap round
    // into range.
    const std::pair<const char*, State> cases[] = {{"0", State::Valid},
                                                   {"1700000000", State::Valid},
                                                   {"0001700000000", State::Valid},
                                                   {"253402300799", State::Valid},
                                                   {"253402300800", State::Malformed},
                                                   {"", State::Malformed},
                                                   {"-1", State::Malformed},
                                                   {"+1", State::Malformed},
                                                   {" 1", State::Malformed},
                                                   {"1 ", State::Malformed},
                                                   {"1.5", State::Malformed},
                                                   {"1e9", State::Malformed},
                                                   {"0x10", State::Malformed},
                                                   {"99999999999999999999999999", State::Malformed}};
    for (const auto& [text, state] : cases) {
        const platform::SourceDateEpoch epoch = platform::ParseSourceDateEpoch(text);
        EXPECT_EQ(epoch.state, state) << text;
        // The input text is kept as given, even when it is malformed.
        EXPECT_EQ(epoch.text, text);
    }
    EXPECT_EQ(platform::ParseSourceDateEpoch("0001700000000").seconds, 1700000000);
    EXPECT_EQ(platform::ParseSourceDateEpoch(nullptr).state, State::Unset);
}
