// Tiny documents compared byte for byte with the files in golden/. After an intended change of the output,
// regenerate them and review the difference:
//   KPDF_UPDATE_GOLDEN=1 build/san/bin/api_tests --gtest_filter='GoldenFiles.*'
#include "DocumentRecipes.h"

#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Uncompressed streams keep the files readable and independent of the zlib build.
const char kConfig[] =
    R"({"createOptions": {"compressStreams": false}, "title": "Golden", "creator": "tests"})";

struct Golden {
    const char* name;
    Pages pages;
};

const Golden kGoldens[] = {
    {"blank-page", BlankPage},
    {"text-page", TextPage},
    {"path-page", PathPage},
};

size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

} // namespace

TEST(GoldenFiles, DocumentsMatchTheirGoldenBytes) {
    const SourceDateEpoch epoch("1700000000");
    const bool update = std::getenv("KPDF_UPDATE_GOLDEN") != nullptr;
    for (const Golden& golden : kGoldens) {
        const std::string path = std::string(KPDF_GOLDEN_DIR) + "/" + golden.name + ".pdf";
        const std::string bytes = WriteInMemory(kConfig, golden.pages);
        EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "") << golden.name;
        if (update) {
            kpdftest::WriteFile(path, bytes);
            continue;
        }
        const std::string expected = kpdftest::ReadFile(path);
        ASSERT_FALSE(expected.empty()) << "missing " << path;
        const size_t at = FirstDifference(bytes, expected);
        EXPECT_TRUE(bytes == expected)
            << golden.name << ": " << bytes.size() << " bytes against " << expected.size()
            << " in the golden file, first difference at byte " << at << ":\n"
            << bytes.substr(at, 80) << "\nexpected:\n"
            << expected.substr(at, 80);
    }
}
