// The library as a whole: what it exports, and independent calls on several threads at once.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace readertest {
namespace {

// Checks the set in both directions: a listed function that is not exported fails, and so does a
// further symbol. If nm yields nothing, the set is empty and the test fails as well.
TEST(LibraryTest, ExportsExactlyTheReaderFunctions) {
    std::string listing =
        RunCommand("nm -D --defined-only --format=posix " + Quote(KPDFR_LIBRARY_FILE)).output;
    std::set<std::string> exported;
    std::istringstream lines(listing);
    std::string name;
    std::string type;
    std::string rest;
    // Each line reads name, type, value, size; getline drops what follows the type, so the next
    // read starts at a name.
    while (lines >> name >> type && std::getline(lines, rest)) {
        // Code, weak, initialised and zeroed data symbols count; other types are passed over.
        if (type == "T" || type == "W" || type == "D" || type == "B") {
            exported.insert(name);
        }
    }
    const std::set<std::string> expected = {
        "GetPdfFileStreamPageCount",
        "GetPdfContentType",
        "ReadPDFStreamInfoAsJson",
        "ReadPdfStreamPageToImage",
        "ReadAllPdfStreamPageToImage",
        "ReadPdfStreamPageToImageEx",
        "ReadAllPdfStreamPageToImageEx",
        "ReadPdfPagesToImage",
        "GetPdfAnnot",
        "PdfFilesMerge",
        "PdfFileSplit",
        "InitPdfReader",
        "DestroyPdfReader",
        "PdfReaderCreateDocument",
        "PdfReaderSetPdfInfo",
        "PdfReaderMergePdfPages",
        "PdfReaderWritePdf",
        "ReadPdfScanImage",
        "PdfReplacePageContents",
    };
    EXPECT_EQ(exported, expected);
}

// Hosts of the writer may be C programs, and it passes the header's types on.
TEST(LibraryTest, HeaderCompilesAsC) {
    std::string source = ScratchPath("header.c");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // compiler reads it.
    std::ofstream(source)
        << "#include <kestrelpdf/kestrelpdfr.h>\nint main(void) { return KPDFR_KIND_SCAN == 4 ? 0 : 1; }\n";
    // -Werror turns each warning into a failing exit code; with -fsyntax-only no program is built
    // or run, so main's return value is not tested.
    std::string command = "cc -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only -I " +
                          Quote(KPDFR_INCLUDE_DIR) + " " + Quote(source);
    EXPECT_EQ(RunCommand(command).exitCode, 0);
}

TEST(LibraryTest, CallsOnSeveralThreadsAreIndependent) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    PageCollector alone;
    ASSERT_EQ(ReadAllPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), 15, 24, nullptr, &alone,
                                          nullptr, PageCollector::ReceivePage, nullptr),
              0);
    constexpr int kThreads = 4;
    // Sized before the threads start, so no element moves while they write; thread i touches only
    // element i.
    std::vector<PageCollector> collectors(kThreads);
    std::vector<int> codes(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value, as the loop changes it while earlier threads run.
        threads.emplace_back([&, i] {
            codes[i] =
                ReadAllPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), 15, 24, nullptr,
                                            &collectors[i], nullptr, PageCollector::ReceivePage, nullptr);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(codes[i], 0);
        // Stops before the loop below could index a page that was not delivered.
        ASSERT_EQ(collectors[i].pages.size(), alone.pages.size());
        for (size_t page = 0; page < alone.pages.size(); ++page) {
            EXPECT_EQ(collectors[i].pages[page].image.rows, alone.pages[page].image.rows) << "page " << page;
        }
    }
}

} // namespace
} // namespace readertest
