// Page counts and document information against pdfinfo on real files.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cmath>

namespace readertest {
namespace {

class InformationTest : public ::testing::TestWithParam<FixtureId> {};

TEST_P(InformationTest, PageCountEqualsPdfinfo) {
    READER_FIXTURE_OR_SKIP(fixture, GetParam());
    // Starts at a value no page count has, so a call that returns 0 without writing it still
    // fails.
    int pageCount = -1;
    ASSERT_EQ(
        GetPdfFileStreamPageCount(fixture->bytes.data(), SizeOf(*fixture), &pageCount, PasswordOf(*fixture)),
        0);
    EXPECT_EQ(std::to_string(pageCount), PdfinfoField(fixture->path, "Pages", fixture->password));
}

TEST_P(InformationTest, InformationEqualsPdfinfo) {
    READER_FIXTURE_OR_SKIP(fixture, GetParam());
    JsonCollector collector;
    ASSERT_EQ(ReadPDFStreamInfoAsJson(fixture->bytes.data(), SizeOf(*fixture), PasswordOf(*fixture),
                                      &collector, JsonCollector::Receive),
              0);
    Json::Value info = collector.Parsed();
    // Pairs each JSON key with the label pdfinfo prints for the same entry.
    const struct {
        const char* key;
        const char* field;
    } fields[] = {{"title", "Title"},
                  {"author", "Author"},
                  {"creator", "Creator"},
                  {"producer", "Producer"},
                  {"subject", "Subject"},
                  {"keyWords", "Keywords"},
                  {"creationDate", "CreationDate"},
                  {"modifiedDate", "ModDate"}};
    for (const auto& field : fields) {
        std::string ours = info[field.key].asString();
        // Drops trailing blanks and line ends only; for a value of nothing else find_last_not_of
        // gives npos, npos + 1 wraps to 0 and the whole string goes.
        ours.erase(ours.find_last_not_of(" \r\n") + 1);
        EXPECT_EQ(ours, PdfinfoField(fixture->path, field.field, fixture->password)) << field.key;
    }
    char version[16];
    // The JSON value is read as a number, so one decimal is forced: 2 becomes 2.0, as text to
    // compare with pdfinfo's.
    std::snprintf(version, sizeof(version), "%.1f", info["version"].asDouble());
    EXPECT_EQ(version, PdfinfoField(fixture->path, "PDF version", fixture->password));
    EXPECT_EQ(std::to_string(info["pageCount"].asInt()),
              PdfinfoField(fixture->path, "Pages", fixture->password));
    // Encrypted is the one fixture expected to report true, so the check also catches a flag set
    // for a plain file.
    EXPECT_EQ(info["encrypted"].asBool(), GetParam() == FixtureId::Encrypted);
    EXPECT_TRUE(info["unreadablePages"].isArray() && info["unreadablePages"].empty());
}

INSTANTIATE_TEST_SUITE_P(RealFiles, InformationTest, ::testing::ValuesIn(AllFixtures()), FixtureName);

} // namespace
} // namespace readertest
