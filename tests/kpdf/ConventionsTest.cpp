// kpdf behaves as command-line tools do: usage errors exit 2, failures name the file that failed with the
// system's reason, "-" is the standard input or output, "--opt=value" and "--" work, the progress line
// counts pages, and the files it writes carry their resolution. Checked with poppler, qpdf, libtiff's
// tools and PIL.
#include "PdfCheck.h"
#include "TempFolder.h"

#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using kpdftest::Quote;
using kpdftest::TempFolder;

namespace {

// The page counts 33 and 66 expected below come from this document, so another one here means
// changing them too.
const char kForeignPdf[] = "/usr/share/doc/fonts-texgyre/qhv-info.pdf"; // 33 A4 pages
// 150 x 103 pixels, a JFIF density without a unit: no resolution.
const std::string kPhoto = std::string(KPDF_TEST_DATA) + "/images/video-001.q50.410.jpeg";

// A folder with the inputs: a 64 x 64 grey PGM (no resolution), a JPEG without one, a PDF of 33 pages,
// a file that is no PDF, and a three-page grey TIFF made by tiffcp of pages kpdf rendered.
class Inputs {
public:
    // Every object fills a folder of its own, so a case never sees what an earlier case wrote.
    Inputs() {
        std::string pgm = "P5\n64 64\n255\n";
        // The samples run from 0 to 250 and jump from pixel to pixel: 0, 138, 25 for the first
        // three.
        for (int i = 0; i < 64 * 64; ++i)
            pgm += static_cast<char>((i * 7919) % 251);
        kpdftest::WriteFile(folder_.Path("grey.pgm"), pgm);
        kpdftest::WriteFile(folder_.Path("photo.jpg"), kpdftest::ReadFile(kPhoto));
        kpdftest::WriteFile(folder_.Path("in.pdf"), kpdftest::ReadFile(kForeignPdf));
        kpdftest::WriteFile(folder_.Path("bad.pdf"), "not a PDF at all");
    }
    const TempFolder& Folder() const { return folder_; }

    // Runs a shell command in the folder, each word "kpdf" standing for the tool; the exit status.
    int Shell(const std::string& command) const {
        // The added space lets a command's first word match " kpdf " like any later one. Only a
        // word with a space on both sides is replaced, so a file name that merely contains kpdf
        // stays as it is.
        std::string line = " " + command;
        // Stepping by two moves past the space just matched, so the search goes on behind the
        // start of the inserted path.
        for (size_t at = 0; (at = line.find(" kpdf ", at)) != std::string::npos; at += 2)
            line.replace(at + 1, 4, Quote(KPDF_TOOL));
        // In braces, so that a redirection of the standard output leaves the standard error to Run.
        last_ = kpdftest::Run("cd " + Quote(folder_.Root()) + " && {" + line + "; }");
        return last_.exitCode;
    }
    int Kpdf(const std::string& arguments) const { return Shell("kpdf " + arguments); }
    // Runs kpdf with a terminal as its standard output and standard error.
    int OnTerminal(const std::string& arguments) const {
        // script runs the command on a pseudo-terminal, and -e hands back the command's own exit
        // status. The tool's path is quoted once for the shell that script starts, and the whole
        // command once more so that it reaches script as one argument.
        return Shell("script -qec " + Quote(Quote(KPDF_TOOL) + " " + arguments) + " /dev/null");
    }
    // The reference shows the output of the latest run only. PageSize and PageCount run commands
    // too and replace it, so a test that needs the text afterwards must copy it or run kpdf again.
    const std::string& Said() const { return last_.output; }

    // pdfinfo's "Page N size" line of the file for page N: "W x H".
    std::string PageSize(const std::string& pdf, int page) const {
        const std::string number = std::to_string(page);
        // sed prints just the two numbers, so "Page    1 size: 595 x 842 pts (A4)" becomes "595 x
        // 842". If pdfinfo reports no such page the result is empty and matches no expected size.
        Shell("pdfinfo -f " + number + " -l " + number + " " + Quote(pdf) + " | sed -n 's/^Page *" + number +
              " size: *\\([0-9.]* x [0-9.]*\\).*/\\1/p'");
        std::string size = Said();
        while (!size.empty() && size.back() == '\n')
            size.pop_back();
        return size;
    }
    int PageCount(const std::string& pdf) const {
        Shell("pdfinfo " + Quote(pdf) + " | awk '/^Pages:/ {print $2}'");
        // Without a "Pages:" line the output holds no number and atoi gives 0, which differs from
        // every count the tests expect.
        return std::atoi(Said().c_str());
    }

    // The assertions need a function that returns void, and a failed one leaves only this
    // function; the calling test goes on.
    void MakeThreePageTiff() const {
        ASSERT_EQ(Kpdf("render in.pdf -o t-%d.tif --pages 1-3 --dpi 20 --grey -q"), 0) << Said();
        ASSERT_EQ(Shell("tiffcp t-1.tif t-2.tif t-3.tif three.tif"), 0) << Said();
    }

private:
    TempFolder folder_;
    // Mutable because the const methods that run commands keep their result here for Said.
    mutable kpdftest::CommandResult last_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Case {
    const char* arguments;
    const char* said; // a part of the message
};

} // namespace

TEST(KpdfConventions, UsageErrorsExitWithTwo) {
    // The values lie just outside the ranges (0, 101), have the wrong sign, or are too large for
    // 32 bits, such as 99999999999, which must be refused and not wrapped into a valid number. The
    // rest are missing or unwanted values, unknown options and a second use of the standard input.
    const Case cases[] = {
        {"render in.pdf -o p-%d.png --dpi 0", "--dpi is a whole number from 1 to 65535, not \"0\""},
        {"render in.pdf -o p-%d.png --dpi=-3", "--dpi is a whole number from 1 to 65535"},
        {"render in.pdf -o p-%d.png --dpi 99999999999", "--dpi is a whole number"},
        {"render in.pdf -o p-%d.png --quality 0", "--quality is a whole number from 1 to 100"},
        {"render in.pdf -o page.png", "needs a %d"},
        {"render in.pdf -o p-%d.bmp", "ends in .png, .jpg or .tif"},
        {"annots in.pdf --page 0", "--page is a whole number 1 or more, not \"0\""},
        {"images grey.pgm -o out.pdf --dpi 0", "--dpi is a whole number from 1 to 65535"},
        {"images grey.pgm -o out.pdf --quality=101", "--quality is a whole number from 0 to 100"},
        {"images grey.pgm -o out.pdf --page a7", "--page is fit, a paper name"},
        {"images grey.pgm -o out.pdf --page 0x5mm", "--page is fit, a paper name"},
        {"images grey.pgm -o out.pdf --page 10x20furlongs", "--page is fit, a paper name"},
        {"images grey.pgm -o out.pdf --memory=yes", "option --memory takes no value"},
        {"images grey.pgm -o out.pdf --dpi", "option --dpi needs a value"},
        {"images - - -o out.pdf", "the standard input (-) can be read only once"},
        {"merge - - -o out.pdf", "the standard input (-) can be read only once"},
        {"info in.pdf --pages=1", "unknown option --pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Inputs inputs;
        // The empty standard input makes the cases with "-" end at once, even if the tool did
        // start to read, instead of waiting on the input of the test run.
        EXPECT_EQ(inputs.Kpdf(c.arguments + std::string(" < /dev/null")), 2);
        EXPECT_TRUE(Contains(inputs.Said(), c.said)) << inputs.Said();
        // A usage error has to be found before the output is created.
        EXPECT_FALSE(kpdftest::Exists(inputs.Folder().Path("out.pdf")));
    }
}

TEST(KpdfConventions, APdfIsNotWrittenToATerminal) {
    for (const char* arguments :
         {"images grey.pgm -o -", "merge in.pdf -o -", "split in.pdf --pages 1 -o -"}) {
        SCOPED_TRACE(arguments);
        Inputs inputs;
        // OnTerminal gives the tool a terminal as its standard output, so "-o -" leads there; the
        // refusal counts as a usage error, hence 2.
        EXPECT_EQ(inputs.OnTerminal(arguments), 2);
        EXPECT_TRUE(Contains(inputs.Said(), "the standard output is a terminal")) << inputs.Said();
        // The file header must not appear either, so the refusal has to come before the first byte
        // of the PDF.
        EXPECT_FALSE(Contains(inputs.Said(), "%PDF"));
    }
}

TEST(KpdfConventions, FailuresNameTheFileThatFailedWithTheSystemsReason) {
    // A message reads "kpdf: FILE: what failed (code): system's reason". bad.pdf has no reason at
    // the end because the system opened it without complaint. For render, FILE is the name with
    // the page number filled in, so nowhere/p-%d.png with page 2 is reported as nowhere/p-2.png.
    const Case cases[] = {
        {"merge in.pdf missing.pdf -o m.pdf",
         "kpdf: missing.pdf: the file cannot be opened (411): No such file or directory"},
        {"merge in.pdf bad.pdf -o m.pdf", "kpdf: bad.pdf: not a PDF, or damaged beyond repair (801)"},
        {"merge in.pdf -o nowhere/m.pdf",
         "kpdf: nowhere/m.pdf: the output could not be written (805): No such file or directory"},
        {"merge in.pdf -o grey.pgm/m.pdf",
         "kpdf: grey.pgm/m.pdf: the output could not be written (805): Not a directory"},
        {"split in.pdf --pages 2 -o nowhere/s.pdf",
         "kpdf: nowhere/s.pdf: the output could not be written (805): No such file or directory"},
        {"split missing.pdf --pages 2 -o s.pdf",
         "kpdf: missing.pdf: the file cannot be opened (411): No such file or directory"},
        {"render in.pdf -o nowhere/p-%d.png --pages 2 --dpi 20",
         "kpdf: nowhere/p-2.png: the output could not be written (805): No such file or directory"},
        {"render in.pdf -o nowhere/p-%d.tif --pages 2 --dpi 20 --grey",
         "kpdf: nowhere/p-2.tif: the output could not be written (805): No such file or directory"},
        {"render missing.pdf -o p-%d.png",
         "kpdf: missing.pdf: the file cannot be opened (411): No such file or directory"},
        {"render . -o p-%d.png", "kpdf: .: the file cannot be opened (411): Is a directory"},
        {"info missing.pdf", "kpdf: missing.pdf: the file cannot be opened (411): No such file or directory"},
        {"annots missing.pdf",
         "kpdf: missing.pdf: the file cannot be opened (411): No such file or directory"},
        {"images grey.pgm missing.jpg -o out.pdf",
         "kpdf: missing.jpg: the file cannot be opened (411): No such file or directory"},
        {"images grey.pgm -o nowhere/out.pdf",
         "kpdf: nowhere/out.pdf: the PDF could not be written (601): No such file or directory"},
        {"images grey.pgm -o nowhere/out.pdf --memory",
         "kpdf: nowhere/out.pdf: the PDF could not be written (601): No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Inputs inputs;
        // These commands are well formed and fail only while running, so the status is 1 and not
        // the 2 of a usage error.
        EXPECT_EQ(inputs.Kpdf(c.arguments), 1);
        EXPECT_TRUE(Contains(inputs.Said(), c.said)) << inputs.Said();
    }
}

// The pages of a range are rendered in one run of the library; when a file of the run cannot be
// written, the failure names that file, and the files of the pages before it are there.
TEST(KpdfConventions, ARenderRunNamesTheFileThatFailed) {
    // Run with and without the progress line, since both ways must name the same file.
    for (const char* progress : {"-q", ""}) {
        SCOPED_TRACE(progress);
        Inputs inputs;
        // A directory that holds the name of page 3 makes just that file impossible to write, even
        // for a user whom permission bits would not stop.
        ASSERT_EQ(inputs.Shell("mkdir p-3.png"), 0);
        EXPECT_EQ(
            inputs.OnTerminal(std::string("render in.pdf -o p-%d.png --pages 1-5 --dpi 20 ") + progress), 1);
        EXPECT_TRUE(Contains(inputs.Said(), "kpdf: p-3.png: the output could not be written (805)"))
            << inputs.Said();
        // Pages 1 and 2 were finished before the failure and stay. Page 4 must be absent, so the
        // run does not carry on past the file that failed.
        EXPECT_EQ(inputs.Shell("test -f p-1.png && test -f p-2.png && test ! -e p-4.png"), 0);
    }
}

TEST(KpdfConventions, TheStandardStreamsStandForFiles) {
    // The inputs are joined in the order given. Merging in.pdf by name and again from the standard
    // input gives 33 + 33 = 66 pages, and the three images give one page each. In the last case
    // "--" ends the options, so that -named.pgm is taken as a file.
    const struct {
        const char* command;
        int pages; // of out.pdf
    } cases[] = {
        {"kpdf images - -o - < grey.pgm > out.pdf", 1},
        {"kpdf images grey.pgm - photo.jpg -o - < photo.jpg > out.pdf", 3},
        {"kpdf images - -o out.pdf --compression lzw < photo.jpg", 1},
        {"kpdf merge in.pdf - -o - < in.pdf > out.pdf", 66},
        {"kpdf merge - -o out.pdf < in.pdf", 33},
        {"kpdf split - --pages 2-4 -o - < in.pdf > out.pdf", 3},
        {"kpdf images -o out.pdf -- -named.pgm", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Inputs inputs;
        // Only the case with "--" uses this file; its name starts with a dash so that it would
        // otherwise look like an option.
        kpdftest::WriteFile(inputs.Folder().Path("-named.pgm"),
                            kpdftest::ReadFile(inputs.Folder().Path("grey.pgm")));
        ASSERT_EQ(inputs.Shell(c.command), 0) << inputs.Said();
        const std::string out = inputs.Folder().Path("out.pdf");
        // CheckPdf answers with its complaints, so an empty string is the pass.
        EXPECT_EQ(kpdftest::CheckPdf(out), "");
        EXPECT_EQ(inputs.PageCount(out), c.pages);
    }
    Inputs inputs;
    ASSERT_EQ(inputs.Shell("kpdf info - < in.pdf"), 0) << inputs.Said();
    // In its output the tool calls this input "standard input" and not "-"; the error message
    // checked further down does the same.
    EXPECT_TRUE(Contains(inputs.Said(), "File:      standard input\nPages:     33\n")) << inputs.Said();
    ASSERT_EQ(inputs.Shell("kpdf annots - --page=1 < in.pdf"), 0) << inputs.Said();
    EXPECT_TRUE(Contains(inputs.Said(), "{\"annot\":")) << inputs.Said();
    // The output pattern has no extension here, so --format has to choose the type and also supply
    // the ".png" of p-2.png.
    ASSERT_EQ(inputs.Shell("kpdf render - -o p-%d --format=png --pages=2 --dpi=20 -q < in.pdf"), 0)
        << inputs.Said();
    EXPECT_TRUE(kpdftest::Exists(inputs.Folder().Path("p-2.png")));
    ASSERT_EQ(inputs.Shell("kpdf images - -o out.pdf < bad.pdf"), 1);
    EXPECT_TRUE(Contains(inputs.Said(), "kpdf: standard input: the image cannot be decoded (101)"))
        << inputs.Said();
    ASSERT_EQ(inputs.Kpdf("--version"), 0);
    EXPECT_EQ(inputs.Said(), std::string("kpdf (kestrelpdf) ") + KESTRELPDF_VERSION_STRING + "\n");
}

TEST(KpdfConventions, PageSizesByNameAndUnit) {
    // Sizes come out in whole points: 210 mm is 210 / 25.4 * 72 = 595.28, shown as 595, and 700.6
    // becomes 701. One unit at the end holds for both sides, each side may have its own (100ptx2in
    // is 100 x 144), and no unit means points. A capital X separates as well as a small one.
    const struct {
        const char* page;
        const char* size; // as pdfinfo shows it
    } cases[] = {
        {"a0", "2384 x 3370"},      {"a1", "1684 x 2384"},      {"a2", "1191 x 1684"},
        {"a3", "842 x 1191"},       {"a4", "595 x 842"},        {"a5", "420 x 595"},
        {"a6", "298 x 420"},        {"b4", "709 x 1001"},       {"b5", "499 x 709"},
        {"letter", "612 x 792"},    {"legal", "612 x 1008"},    {"tabloid", "792 x 1224"},
        {"ledger", "1224 x 792"},   {"executive", "522 x 756"}, {"a5-landscape", "595 x 420"},
        {"210x297mm", "595 x 842"}, {"21x29.7cm", "595 x 842"}, {"8.5x11in", "612 x 792"},
        {"100ptx2in", "100 x 144"}, {"500x700", "500 x 700"},   {"500.4X700.6pt", "500 x 701"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Inputs inputs;
        // The PGM makes its page in the library, the JPEG in kpdf, which embeds it as it is.
        ASSERT_EQ(inputs.Kpdf(std::string("images grey.pgm photo.jpg -o out.pdf -q --page=") + c.page), 0)
            << inputs.Said();
        // Both pages are checked because the two images reach the PDF by different paths, which
        // must agree on the size.
        EXPECT_EQ(inputs.PageSize(inputs.Folder().Path("out.pdf"), 1), c.size);
        EXPECT_EQ(inputs.PageSize(inputs.Folder().Path("out.pdf"), 2), c.size);
    }
}

TEST(KpdfConventions, ImagesWithoutAResolutionTakeTheDpiGivenAndSaySoOtherwise) {
    // A side in points is pixels * 72 / dpi, rounded. With the assumed 300 dpi, 64 pixels give
    // 15.36, so 15, and 103 give 24.72, so 25. At 96 dpi, 150 pixels give 112.5, shown as 113.
    const struct {
        const char* options;
        const char* pgmSize;  // 64 x 64 pixels
        const char* jpegSize; // 150 x 103 pixels
        // Whether the note about the assumed resolution is expected: only when neither --dpi nor
        // -q is given.
        bool noted;
    } cases[] = {
        {"", "15 x 15", "36 x 25", true},
        {"-q", "15 x 15", "36 x 25", false},
        {"--dpi 72", "64 x 64", "150 x 103", false},
        {"--dpi=96 --jpeg-mode 2", "48 x 48", "113 x 77", false},
        {"--dpi 50 --compression lzw", "92 x 92", "216 x 148", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Inputs inputs;
        ASSERT_EQ(inputs.Kpdf(std::string("images grey.pgm photo.jpg -o out.pdf ") + c.options), 0)
            << inputs.Said();
        const std::string out = inputs.Folder().Path("out.pdf");
        EXPECT_EQ(kpdftest::CheckPdf(out), "");
        EXPECT_EQ(inputs.PageSize(out, 1), c.pgmSize);
        EXPECT_EQ(inputs.PageSize(out, 2), c.jpegSize);
        // Run again because PageSize has replaced the output that Said returns.
        inputs.Kpdf(std::string("images grey.pgm photo.jpg -o out.pdf ") + c.options);
        // The note is expected for each input by name, not once for the whole run.
        for (const char* input : {"grey.pgm", "photo.jpg"})
            EXPECT_EQ(Contains(inputs.Said(),
                               std::string("kpdf: ") + input +
                                   ": the file gives no resolution: 300 dpi assumed (--dpi sets another)\n"),
                      c.noted)
                << inputs.Said();
    }
}

TEST(KpdfConventions, TheProgressLineCountsPages) {
    Inputs inputs;
    inputs.MakeThreePageTiff();
    ASSERT_EQ(inputs.OnTerminal("images three.tif photo.jpg grey.pgm -o out.pdf --dpi 100"), 0)
        << inputs.Said();
    // A copy, since PageCount below replaces the output.
    const std::string said = inputs.Said();
    EXPECT_EQ(inputs.PageCount(inputs.Folder().Path("out.pdf")), 5);
    // Each page shows once it is made; the inputs not started yet count as a page each.
    for (const char* shown : {"] 1/5 pages", "] 2/5 pages", "] 3/5 pages", "] 4/5 pages", "] 5/5 pages"})
        EXPECT_TRUE(Contains(said, shown)) << said;
    // The total counts pages, 3 + 1 + 1 = 5, and must never show the three input files instead.
    EXPECT_FALSE(Contains(said, "/3 pages")) << said;
    ASSERT_EQ(inputs.OnTerminal("images three.tif -o out.pdf -q"), 0);
    // Even on a terminal, -q leaves neither a progress line nor any other text.
    EXPECT_EQ(inputs.Said(), "");
}

TEST(KpdfConventions, RenderedFilesCarryTheirResolution) {
    // PIL reads the resolution each format keeps: pHYs, the JFIF density, the TIFF tags.
    const char kLook[] =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
        "print(round(i.info[\"dpi\"][0]), round(i.info[\"dpi\"][1]), i.info.get(\"compression\", \"-\"))' ";
    // The two numbers are rounded because PNG stores whole pixels per metre: 40 dpi is kept as
    // 1575, which reads back as slightly more than 40. The third word is the compression, or "-"
    // where PIL reports none.
    const struct {
        const char* extension;
        const char* seen;
    } cases[] = {{"png", "40 40 -"}, {"jpg", "40 40 -"}, {"tif", "40 40 tiff_adobe_deflate"}};
    // Colour and grey are both run for each format, so that the resolution is checked for either
    // kind of output.
    for (const auto& c : cases)
        for (const char* colour : {"", "--grey"}) {
            SCOPED_TRACE(std::string(c.extension) + " " + colour);
            Inputs inputs;
            ASSERT_EQ(inputs.Kpdf(std::string("render in.pdf -o p-%d.") + c.extension +
                                  " --pages 3 --dpi 40 -q " + colour),
                      0);
            EXPECT_EQ(inputs.Said(), "") << "nothing on the standard error under -q";
            inputs.Shell(kLook + Quote(std::string("p-3.") + c.extension));
            EXPECT_EQ(inputs.Said(), std::string(c.seen) + "\n");
        }
    Inputs inputs;
    ASSERT_EQ(inputs.Kpdf("render in.pdf -o p-%d.tif --pages 3 --dpi 40 -q --grey"), 0);
    // A second reader, libtiff's own tool, confirms the compression and that the resolution is
    // stated per inch.
    inputs.Shell("tiffinfo p-3.tif");
    EXPECT_TRUE(Contains(inputs.Said(), "Compression Scheme: AdobeDeflate")) << inputs.Said();
    EXPECT_TRUE(Contains(inputs.Said(), "Resolution: 40, 40 pixels/inch")) << inputs.Said();
}

TEST(KpdfConventions, ArchivalLevelAIsAskedForWithAWarning) {
    for (const char* level : {"1a", "2a", "1b", "2b"}) {
        SCOPED_TRACE(level);
        Inputs inputs;
        ASSERT_EQ(inputs.Kpdf(std::string("images grey.pgm -o out.pdf -q --pdfa ") + level), 0)
            << inputs.Said();
        // The second character of the level decides: "1a" and "2a" must bring the warning, "1b"
        // and "2b" must not. The run succeeds in each case, and -q does not silence the warning.
        EXPECT_EQ(
            Contains(inputs.Said(), std::string("kpdf: warning: --pdfa ") + level +
                                        ": level A is claimed only when the library writes the logical"),
            level[1] == 'a')
            << inputs.Said();
        EXPECT_EQ(kpdftest::CheckPdf(inputs.Folder().Path("out.pdf")), "");
    }
}
