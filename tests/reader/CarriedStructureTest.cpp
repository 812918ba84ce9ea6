// What split and merged files keep beyond their pages, on real documents: the LaTeX manuals that Debian's
// texlive documentation packages ship have outlines, named destinations behind every internal link,
// page labels, form fields, XMP metadata and /Lang. carried_structure.py reads the results with pikepdf
// and compares them with the sources; the text of every page must stay the same.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <filesystem>

namespace readertest {
namespace {

const std::string kManuals = "/usr/share/doc/texlive-doc/latex/";

std::string Manual(const std::string& name) {
    return kManuals + name;
}

std::string Text(const std::string& path, int firstPage, int lastPage) {
    return RunCommand("pdftotext -f " + std::to_string(firstPage) + " -l " + std::to_string(lastPage) + " " +
                      Quote(path) + " -")
        .output;
}

bool ManualsInstalled(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!std::filesystem::exists(Manual(name))) {
            return false;
        }
    }
    return true;
}

std::string Store(const PdfCollector& collector, const std::string& name) {
    std::string path = ScratchPath(name);
    WriteFileBytes(path, collector.bytes);
    return path;
}

int PageCount(const std::string& path) {
    return std::stoi(PdfinfoField(path, "Pages"));
}

struct SplitCase {
    const char* manual;
    int first; // 0-based, inclusive
    int last;
};

// Ranges in the middle of sections (outline items above them lose their page), ranges that hold the
// targets of some links and not others, the labelled front matter of a book, and form pages.
const SplitCase kSplits[] = {
    {"base/usrguide.pdf", 2, 7},
    {"base/clsguide.pdf", 11, 22},
    {"amsmath/amsldoc.pdf", 0, 5},
    {"amsmath/amsldoc.pdf", 14, 29},
    {"hyperref/slides.pdf", 14, 28},
    {"pdfmanagement-testphase/l3pdffield-textfield.pdf", 2, 5},
    {"pdfmanagement-testphase/l3pdffield-radiobutton.pdf", 4, 8},
    {"pdfmanagement-testphase/l3pdffield-action.pdf", 0, 11},
};

TEST(CarriedStructureTest, SplitKeepsWhatItsPagesHold) {
    for (const SplitCase& split : kSplits) {
        if (!ManualsInstalled({split.manual})) {
            GTEST_SKIP() << "texlive documentation not installed";
        }
        std::string source = Manual(split.manual);
        PdfCollector collector;
        ASSERT_EQ(
            PdfFileSplit(source.c_str(), nullptr, split.first, split.last, &collector, PdfCollector::Write),
            0)
            << split.manual;
        std::string part = Store(collector, "part.pdf");
        std::string range = std::to_string(split.first) + " " + std::to_string(split.last);
        EXPECT_EQ(StructureDifferences("split " + Quote(source) + " " + range + " " + Quote(part)), "")
            << split.manual << " " << range;
        EXPECT_EQ(QpdfComplaints("--check", part), "") << split.manual;
        EXPECT_EQ(Text(part, 1, split.last - split.first + 1), Text(source, split.first + 1, split.last + 1))
            << split.manual;
    }
}

// Merged manuals: each one's outline under an item with its title or file name, links into each one's
// own pages, labels per manual (decimal where a manual has none), and two copies of one form whose
// fields are renamed rather than merged into one.
TEST(CarriedStructureTest, MergeKeepsWhatEveryInputHolds) {
    const std::vector<std::vector<std::string>> merges = {
        {"base/usrguide.pdf", "base/clsguide.pdf"},
        {"base/lppl.pdf", "amsmath/amsldoc.pdf", "hyperref/slides.pdf"},
        {"pdfmanagement-testphase/l3pdffield-textfield.pdf",
         "pdfmanagement-testphase/l3pdffield-textfield.pdf",
         "pdfmanagement-testphase/l3pdffield-radiobutton.pdf"},
        {"base/usrguide.pdf"},
    };
    for (const auto& names : merges) {
        if (!ManualsInstalled(names)) {
            GTEST_SKIP() << "texlive documentation not installed";
        }
        std::vector<std::string> paths;
        std::vector<const char*> inputs;
        std::string sources;
        std::string text;
        for (const std::string& name : names) {
            paths.push_back(Manual(name));
            sources += " " + Quote(paths.back());
            text += Text(paths.back(), 1, PageCount(paths.back()));
        }
        for (const std::string& path : paths) {
            inputs.push_back(path.c_str());
        }
        PdfCollector collector;
        ASSERT_EQ(PdfFilesMerge(inputs.data(), nullptr, static_cast<int>(inputs.size()), &collector,
                                PdfCollector::Write),
                  0);
        std::string merged = Store(collector, "merged.pdf");
        EXPECT_EQ(StructureDifferences("merge " + Quote(merged) + sources), "") << sources;
        EXPECT_EQ(QpdfComplaints("--check", merged), "") << sources;
        EXPECT_EQ(Text(merged, 1, PageCount(merged)), text) << sources;
    }
}

// Embedded files come from the first input (here attached by qpdf to a manual).
TEST(CarriedStructureTest, EmbeddedFilesComeAlong) {
    if (!ManualsInstalled({"base/usrguide.pdf", "base/clsguide.pdf"})) {
        GTEST_SKIP() << "texlive documentation not installed";
    }
    std::string attached = ScratchPath("attached.pdf");
    std::string attachment = Manual("base/clsguide.pdf");
    ASSERT_EQ(RunCommand("qpdf " + Quote(Manual("base/usrguide.pdf")) + " --add-attachment " +
                         Quote(attachment) + " --key=clsguide.pdf -- " + Quote(attached))
                  .exitCode,
              0);
    PdfCollector part;
    ASSERT_EQ(PdfFileSplit(attached.c_str(), nullptr, 3, 4, &part, PdfCollector::Write), 0);
    std::string split = Store(part, "attached-part.pdf");
    EXPECT_EQ(StructureDifferences("split " + Quote(attached) + " 3 4 " + Quote(split)), "");
    const char* inputs[] = {attached.c_str(), attachment.c_str()};
    PdfCollector whole;
    ASSERT_EQ(PdfFilesMerge(inputs, nullptr, 2, &whole, PdfCollector::Write), 0);
    std::string merged = Store(whole, "attached-merged.pdf");
    EXPECT_EQ(
        StructureDifferences("merge " + Quote(merged) + " " + Quote(attached) + " " + Quote(attachment)), "");
    std::string extracted = ScratchPath("extracted.pdf");
    ASSERT_EQ(RunCommand("qpdf " + Quote(merged) + " --show-attachment=clsguide.pdf > " + Quote(extracted))
                  .exitCode,
              0);
    EXPECT_EQ(ReadFileBytes(extracted), ReadFileBytes(attachment));
}

} // namespace
} // namespace readertest
