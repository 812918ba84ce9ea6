// What the reading exports make of the inputs a host hands them: stream bytes with odd lengths, paths
// without an end, folders and empty files.
#include "ReadingFixtures.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A source that fills exactly the block it asks for, with no zero byte after the bytes, and reports a
// length of its own choosing.
struct ExactSource {
    std::string bytes;
    size_t length = 0;
    int infoCalls = 0;
    int pageCalls = 0;
};

int SupplyExact(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    auto* source = static_cast<ExactSource*>(userData);
    if (allocator(buffer, source->bytes.size()) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, source->bytes.data(), source->bytes.size());
    *length = source->length;
    return PDF_OK;
}

void CountInfo(void* userData, const char*) {
    ++static_cast<ExactSource*>(userData)->infoCalls;
}

void CountPage(void* userData, const unsigned char*, int, int, int, int, int, int, int, int) {
    ++static_cast<ExactSource*>(userData)->pageCalls;
}

int CountPageEx(void* userData, const unsigned char*, int, int, int, int, int, int) {
    ++static_cast<ExactSource*>(userData)->pageCalls;
    return 0;
}

using SourcedRead = std::function<int(ExactSource&)>;

// The four exports that take stream bytes from a source, each reading page 0 (or every page).
std::vector<std::pair<const char*, SourcedRead>> StreamReads() {
    return {
        {"ReadPdfPageFromFileStream",
         [](ExactSource& s) {
             return ReadPdfPageFromFileStream(&s, 8, 0, 9, nullptr, SupplyExact, CountInfo, CountPage);
         }},
        {"ReadPdfPageFromFileStreamEx",
         [](ExactSource& s) {
             return ReadPdfPageFromFileStreamEx(&s, 8, 0, 9, nullptr, SupplyExact, CountInfo, CountPageEx);
         }},
        {"ReadAllPdfPageFromFileStream",
         [](ExactSource& s) {
             return ReadAllPdfPageFromFileStream(&s, 8, 9, nullptr, SupplyExact, CountInfo, CountPage);
         }},
        {"ReadAllPdfPageFromFileStreamEx",
         [](ExactSource& s) {
             return ReadAllPdfPageFromFileStreamEx(&s, 8, 9, nullptr, SupplyExact, CountInfo, CountPageEx);
         }},
    };
}

TEST(ReadingInputs, StreamBytesOfLengthZeroAreRefusedUnread) {
    // Bytes that would name a readable PDF if they were taken for a path.
    for (const auto& [name, read] : StreamReads()) {
        ExactSource source;
        source.bytes = ForeignPdf();
        EXPECT_EQ(read(source), PDF_ERR_INVALID_ARGUMENT) << name;
        EXPECT_EQ(source.infoCalls + source.pageCalls, 0) << name;
    }
}

TEST(ReadingInputs, StreamBytesAreReadUpToTheLengthOnly) {
    const std::string pdf = kpdftest::ReadFile(ForeignPdf());
    for (const auto& [name, read] : StreamReads()) {
        ExactSource whole;
        whole.bytes = pdf + "trailing bytes that are not the host's PDF";
        whole.length = pdf.size();
        EXPECT_EQ(read(whole), PDF_OK) << name;
        EXPECT_GE(whole.pageCalls, 1) << name;
        // A length that ends inside the header leaves no PDF, and nothing is read past it.
        ExactSource cut;
        cut.bytes = pdf;
        cut.length = 5;
        EXPECT_EQ(read(cut), PDF_ERR_READ_DAMAGED) << name;
        EXPECT_EQ(cut.pageCalls, 0) << name;
    }
}

TEST(ReadingInputs, PathsEndAtTheirLengthOrTheBlock) {
    ExactSource unended; // no zero byte in the block, no length: the block's end ends the path
    unended.bytes = ForeignPdf();
    EXPECT_EQ(ReadPdfPageFromFile(&unended, 8, 0, 9, nullptr, SupplyExact, CountInfo, CountPage), PDF_OK);
    EXPECT_EQ(unended.pageCalls, 1);
    ExactSource longer; // the length given ends the path before the rest of the block
    longer.bytes = std::string(ForeignPdf()) + ".not-this";
    longer.length = std::strlen(ForeignPdf());
    EXPECT_EQ(ReadAllPdfPageFromFileEx(&longer, 8, 9, nullptr, SupplyExact, nullptr, CountPageEx), PDF_OK);
    EXPECT_EQ(longer.pageCalls, PdfinfoPages(ForeignPdf()));
}

// Every export that reads a PDF from a path, with that path.
std::vector<std::pair<const char*, std::function<int(const std::string&)>>>
PathReads(const kpdftest::TempFolder& folder) {
    return {
        {"GetPDFFilePageCount",
         [](const std::string& path) {
             int pages = 0;
             return GetPDFFilePageCount(path.c_str(), &pages, nullptr);
         }},
        {"GetPdfType",
         [](const std::string& path) {
             int kinds = 0;
             return GetPdfType(path.c_str(), 0, &kinds, nullptr);
         }},
        {"ReadPdfPages",
         [&folder](const std::string& path) {
             return ReadPdfPages(path.c_str(), 0, 0, 1, 9, folder.Path("page-%d.png").c_str(), nullptr, 80);
         }},
        {"ReadPdfAnnot",
         [](const std::string& path) {
             return ReadPdfAnnot(
                 path.c_str(), 0, -1, nullptr, [](void*, const char*) {}, nullptr);
         }},
        {"ReadPdfPageFromFile",
         [](const std::string& path) {
             SourceOf source;
             source.bytes = path;
             return ReadPdfPageFromFile(&source, 8, 0, 9, nullptr, SupplySource, nullptr, nullptr);
         }},
        {"MergePdfFiles",
         [&folder](const std::string& path) {
             const char* inputs[] = {ForeignPdf(), path.c_str()};
             return MergePdfFiles(folder.Path("merged.pdf").c_str(), inputs, nullptr, 2);
         }},
        {"SplitPdfFile",
         [&folder](const std::string& path) {
             return SplitPdfFile(path.c_str(), nullptr, 0, folder.Path("split.pdf").c_str(), 0);
         }},
        {"PDFCore_MergePdfPages",
         [](const std::string& path) {
             PdfReaderDocument* document = PDFCore_Init();
             PDFCore_CreateDocument(document, nullptr);
             const int code = PDFCore_MergePdfPages(document, path.c_str(), nullptr, -1);
             PDFCore_Destroy(document);
             return code;
         }},
    };
}

TEST(ReadingInputs, AFolderCannotBeOpenedAndAnEmptyFileIsNoPdf) {
    kpdftest::TempFolder folder;
    const std::string empty = folder.Path("empty.pdf");
    kpdftest::WriteFile(empty, "");
    for (const auto& [name, read] : PathReads(folder)) {
        EXPECT_EQ(read(folder.Root()), PDF_ERR_FILE_OPEN) << name;
        EXPECT_EQ(read(empty), PDF_ERR_READ_DAMAGED) << name;
    }
}

} // namespace
