// kpdf recompress: the scanned pages of a PDF made again from their own pictures (recompressed, layered,
// with a new text layer or the one they had), every other page and the rest of the document kept.
#include "Arguments.h"
#include "Commands.h"
#include "Failure.h"
#include "ImageNotes.h"
#include "JsonString.h"
#include "PageWorkers.h"
#include "ProgressBar.h"
#include "ReplacedFile.h"
#include "SameFile.h"
#include "StandardStreams.h"
#include "TextPages.h"

#include <kestrelpdf/kestrelpdf.h>
#include <kestrelpdf/kestrelpdfr.h>

#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kpdf {

namespace {

// The writer of the replacement pages: the compression, and the layers' settings with --mrc.
std::string Configuration(Arguments& arguments, TextPageOptions& options) {
    // The keys are the words --compression accepts. A word not listed makes the function return an
    // empty string, which the caller reports as a usage error; a valid result ends in a brace, so
    // the two cannot be confused.
    static const std::map<std::string, int> kCompressions = {{"auto", PDF_COMPRESSION_AUTO},
                                                             {"jpeg", PDF_COMPRESSION_JPEG},
                                                             {"jp2", PDF_COMPRESSION_JPEG2000},
                                                             {"jbig2", PDF_COMPRESSION_JBIG2},
                                                             {"g4", PDF_COMPRESSION_CCITT_G4}};
    const auto code = kCompressions.find(arguments.Value("--compression").value_or("auto"));
    if (code == kCompressions.end())
        return {};
    // The same number goes into the options for WriteTextPage and into the writer's JSON, so both
    // work with one compression.
    options.compression = code->second;
    std::string config = "{\"compression\": " + std::to_string(code->second) + ", \"version\": \"1.7\"";
    // The fallback -1 lies outside 0 to 100, so it can only mean that no quality was given, and
    // the key is then left out. For example, --quality 80 adds "quality": 80.
    if (const int quality = arguments.Integer("--quality", -1, 0, 100); quality != -1)
        config += ", \"quality\": " + std::to_string(quality);
    if (arguments.Flag("--mrc"))
        config += ", \"docCompressor\": {\"enabled\": true, \"sensitivity\": " +
                  std::to_string(arguments.Integer("--mrc-sensitivity", 50, 0, 100)) +
                  ", \"compressLevel\": " + std::to_string(arguments.Integer("--mrc-level", 50, 0, 100)) +
                  "}";
    return config + "}";
}

// One scanned page as the reader hands it over: its picture and where it lies on the page.
void KeepScan(void* userData, const unsigned char* dib, size_t dibSize, const KpdfrScanImage* image) {
    // userData has to be the InputPages that the read function in RecompressCommand passes along
    // with this callback. A page for which the callback never runs keeps an empty list, and that
    // is how the main loop recognises a page that is not a scan.
    auto* pages = static_cast<InputPages*>(userData);
    pages->pages.emplace_back();
    DecodedPage& page = pages->pages.back();
    page.dib.assign(reinterpret_cast<const char*>(dib), dibSize);
    const double* media = image->mediaBox;
    const double* box = image->imageBox;
    // Both boxes hold left, bottom, right, top; the page wants its size, then the picture's offset
    // from the media box corner and its size. Media box 10 20 622 812 with image box 82 92 550 740
    // gives 612 by 792, offset 72 72, size 468 by 648.
    page.box = PageBox{media[2] - media[0], media[3] - media[1], box[0] - media[0],
                       box[1] - media[1],   box[2] - box[0],     box[3] - box[1]};
}

// Carries the output path into SaveReplaced and brings back whether the file was saved, which the
// error message at the end depends on.
struct Replaced {
    std::string output;
    bool saved = false;
};

// Returns 0 when the file was saved and 1 when it was not. SaveFile leaves an existing regular
// output untouched until the new bytes are complete.
int SaveReplaced(void* context, const unsigned char* bytes, size_t length) {
    auto* replaced = static_cast<Replaced*>(context);
    replaced->saved = SaveFile(replaced->output, bytes, length);
    return replaced->saved ? 0 : 1;
}

void KeepBytes(void* userData, const unsigned char* bytes, size_t length) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

// Works in three stages: check every option before any file is read, write each scanned page into
// one in-memory PDF in page order, then have the library put those pages into the input's bytes.
// The output is first touched in the last stage, so a page that fails leaves it as it was.
int RecompressCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2,
                        {"-o", "--compression", "--quality", "--mrc-sensitivity", "--mrc-level", "--ocr-lang",
                         "--ocr-psm", "-j", "--password"},
                        {"--mrc", "--ocr", "-q"});
    if (!arguments.Error().empty())
        return UsageError("recompress", arguments.Error());
    if (arguments.Positional().size() != 1 || !arguments.Value("-o"))
        return UsageError("recompress", "give one PDF file and -o OUTPUT.pdf");
    const std::string input = arguments.Positional()[0], output = *arguments.Value("-o");
    if (IsStandardStream(input) || IsStandardStream(output))
        return UsageError("recompress", "the input and the output are files");
    if (const std::string problem = InputsAndOutputProblem({input}, output); !problem.empty())
        return UsageError("recompress", problem);
    // A dependent option without its parent would have no effect, so it is refused rather than
    // ignored.
    if (!arguments.Flag("--mrc") && (arguments.Value("--mrc-sensitivity") || arguments.Value("--mrc-level")))
        return UsageError("recompress", "--mrc-sensitivity and --mrc-level go with --mrc");
    if (!arguments.Flag("--ocr") && (arguments.Value("--ocr-lang") || arguments.Value("--ocr-psm")))
        return UsageError("recompress", "--ocr-lang and --ocr-psm go with --ocr");
    TextPageOptions options;
    const std::string config = Configuration(arguments, options);
    if (config.empty())
        return UsageError("recompress", "--compression is auto, jpeg, jp2, jbig2 or g4");
    options.recognition.languages = arguments.Value("--ocr-lang").value_or("eng");
    options.recognition.pageSegmentation = arguments.Integer("--ocr-psm", 3, 0, 13);
    options.jobs = arguments.Integer("-j", UsableCores(), 1, 1024);
    options.layers = arguments.Flag("--mrc");
    options.quiet = arguments.Flag("-q");
    // Asked a second time because the numeric options are read only after the first check.
    if (!arguments.Error().empty())
        return UsageError("recompress", arguments.Error());
    const bool ocr = arguments.Flag("--ocr");
    const std::string password = arguments.Value("--password").value_or("");

    std::string pdf, reason;
    if (!ReadInput(input, pdf, reason))
        return Fail(input, PDF_ERR_FILE_OPEN, reason);
    // The page count call takes the length as an int, so the size must fit one before the cast
    // below.
    if (pdf.size() > size_t(INT_MAX))
        return Fail(input, PDF_ERR_NO_MEMORY, "larger than 2 GB");
    const auto* data = reinterpret_cast<const unsigned char*>(pdf.data());
    int pageCount = 0;
    if (const int code = GetPDFStreamPageCount(data, static_cast<int>(pdf.size()), &pageCount,
                                               password.empty() ? nullptr : password.c_str());
        code != PDF_OK)
        return Fail(input, code);

    // Opened before the writer exists, so a failure here has nothing to release. Without --ocr the
    // pointer stays null.
    std::unique_ptr<kestrelocr::Recogniser> recogniser;
    if (ocr && !(recogniser = kestrelocr::Recogniser::Open(options.recognition, reason)))
        return UsageError("recompress", "--ocr: " + reason);
    int code = PDF_OK;
    PdfWriter* writer = PDFInitFromJsonString(config.c_str(), ImageNotes::Record, &code);
    if (!writer)
        return Fail("recompress", code);
    // The read function refers to data, pdf and password by reference; they are declared earlier
    // and so outlive the workers. A failed read travels in pages.code and is reported by the loop
    // below.
    PageWorkers workers(
        size_t(pageCount),
        [&](size_t index) {
            InputPages pages;
            pages.code = ReadPdfScanImage(data, static_cast<long long>(pdf.size()),
                                          password.empty() ? nullptr : password.c_str(),
                                          static_cast<int>(index), &pages, KeepScan);
            return pages;
        },
        options.jobs, std::move(recogniser), options.recognition, 300);
    std::vector<int> pairs;
    ProgressBar progress(pageCount, options.quiet);
    for (int index = 0; index < pageCount; ++index) {
        InputPages page = workers.Take(size_t(index));
        // Cleared before the page is written and printed after it, so the notes appear under the
        // name of the page they belong to.
        ImageNotes::Clear();
        if (page.code == PDF_OK && !page.pages.empty())
            page.code = WriteTextPage(writer, options, page, page.pages[0], page.pages[0].text);
        const std::string name = input + ", page " + std::to_string(index + 1);
        ImageNotes::Print(name);
        // One failed page ends the whole command. The writer has to be released by hand on this
        // path.
        if (page.code != PDF_OK) {
            ReleasePdf(writer);
            return Fail(name, page.code, page.reason);
        }
        if (!page.pages.empty()) {
            pairs.push_back(index);
            // Each scan adds two numbers: its index in the input and its index among the
            // replacement pages. The size is odd here, so halving gives the count of earlier
            // scans: if pages 0 and 3 are scans, the list becomes 0, 0, 3, 1.
            pairs.push_back(static_cast<int>(pairs.size() / 2));
        }
        progress.Advance(index + 1);
    }
    std::string replacement;
    // Without scans the writer holds no page, so its stream is not asked for; the call below then
    // gets empty data and a count of 0.
    code = pairs.empty() ? PDF_OK : GetPdfStream(writer, KeepBytes, &replacement);
    // Released before the code is looked at, so success and failure both pass through here.
    ReleasePdf(writer);
    if (code != PDF_OK)
        return Fail("the recompressed pages", code);
    Replaced replaced{output};
    code = PdfReplacePageContents(data, static_cast<long long>(pdf.size()),
                                  password.empty() ? nullptr : password.c_str(),
                                  reinterpret_cast<const unsigned char*>(replacement.data()),
                                  static_cast<long long>(replacement.size()), pairs.data(),
                                  static_cast<int>(pairs.size() / 2), ocr ? 0 : 1, &replaced, SaveReplaced);
    if (code == PDF_ERR_READ_UNSUPPORTED)
        return Fail(input, code, "encrypted files are not recompressed");
    // The output is named only when writing failed and SaveReplaced did not report a saved file;
    // any other failure is put down to the input.
    if (code != PDF_OK)
        return Fail(replaced.saved || code != PDF_ERR_READ_WRITE ? input : OutputName(output), code);
    if (!options.quiet)
        std::fprintf(stderr, "kpdf: %s: %zu of %d pages were scans, made again\n", input.c_str(),
                     pairs.size() / 2, pageCount);
    return 0;
}

} // namespace kpdf
