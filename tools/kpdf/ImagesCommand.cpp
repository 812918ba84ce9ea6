// kpdf images: one PDF from image files, a page per image, through the page-making exports.
#include "Arguments.h"
#include "Commands.h"
#include "Failure.h"
#include "ImageInput.h"
#include "ImageNotes.h"
#include "ImagePageBox.h"
#include "JsonString.h"
#include "OutputProblem.h"
#include "PageSizes.h"
#include "ProgressBar.h"
#include "ReplacedFile.h"
#include "SameFile.h"
#include "StandardStreams.h"
#include "TextPages.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kpdf {

namespace {

struct Request {
    std::string config;
    std::string output;
    bool memory = false;
    int jpegMode = 0;
    bool jpegAllowed = true; // the compression leaves JPEGs as they are
    int compression = PDF_COMPRESSION_AUTO;
    int assumedDpi = 300;
    PageSize fixed; // 0 x 0: each page takes its image's size
};

// Builds the writer configuration from the options; an error text when an option is not valid.
std::string BuildConfiguration(Arguments& arguments, Request& request) {
    // The configuration takes no Flate code: archival output (which flate asks for) turns LZW into Flate.
    static const std::map<std::string, int> kCompressions = {
        {"auto", PDF_COMPRESSION_AUTO}, {"g4", PDF_COMPRESSION_CCITT_G4},  {"lzw", PDF_COMPRESSION_LZW},
        {"jpeg", PDF_COMPRESSION_JPEG}, {"jp2", PDF_COMPRESSION_JPEG2000}, {"jbig2", PDF_COMPRESSION_JBIG2},
        {"flate", PDF_COMPRESSION_LZW}};
    static const std::map<std::string, int> kArchival = {{"1a", 1}, {"1b", 2}, {"2a", 3}, {"2b", 4}};
    const std::string compression = arguments.Value("--compression").value_or("auto");
    const auto code = kCompressions.find(compression);
    if (code == kCompressions.end())
        return "--compression is auto, jpeg, jp2, jbig2, g4, lzw or flate";
    std::string config = "{\"compression\": " + std::to_string(code->second);
    if (const auto pdfa = arguments.Value("--pdfa")) {
        const auto type = kArchival.find(*pdfa);
        if (type == kArchival.end())
            return "--pdfa is 1a, 1b, 2a or 2b";
        config += ", \"pdfOutputType\": " + std::to_string(type->second);
    } else if (compression == "flate") {
        return "--compression flate is the lossless encoding of PDF/A output: add --pdfa (or use lzw)";
    }
    const int quality = arguments.Integer("--quality", -1, 0, 100);
    // The library's own JPEG 2000 default is a small file; kpdf's is visually lossless (at least 38 dB
    // PSNR on photos, 40 and more on the pictures measured).
    constexpr int kVisuallyLosslessJp2 = 80;
    if (quality != -1)
        config += ", \"quality\": " + std::to_string(quality);
    else if (compression == "jp2")
        config += ", \"quality\": " + std::to_string(kVisuallyLosslessJp2);
    if (arguments.Flag("--jbig2-lossy"))
        config += ", \"jbig2Lossy\": true";
    const int jpegMode = arguments.Integer("--jpeg-mode", 0, 0, 2);
    config += ", \"jpegMode\": " + std::to_string(jpegMode);
    request.jpegMode = jpegMode;
    request.jpegAllowed = (compression == "auto" || compression == "jpeg") && !arguments.Flag("--mrc");
    request.compression = code->second;
    request.assumedDpi = arguments.Integer("--dpi", request.assumedDpi, 1, 65535);
    config += ", \"defaultResolution\": " + std::to_string(request.assumedDpi);
    if (arguments.Flag("--mrc")) {
        const int sensitivity = arguments.Integer("--mrc-sensitivity", 50, 0, 100);
        const int level = arguments.Integer("--mrc-level", 50, 0, 100);
        config += ", \"docCompressor\": {\"enabled\": true, \"sensitivity\": " + std::to_string(sensitivity) +
                  ", \"compressLevel\": " + std::to_string(level) + "}";
    } else if (arguments.Value("--mrc-sensitivity") || arguments.Value("--mrc-level")) {
        return "--mrc-sensitivity and --mrc-level go with --mrc";
    }
    if (const auto version = arguments.Value("--pdf-version"))
        config += ", \"version\": " + JsonString(*version);
    if (const std::string page = arguments.Value("--page").value_or("fit"); page != "fit") {
        if (!ParsePageSize(page, request.fixed))
            return "--page is fit, a paper name (a0-a6, b4, b5, letter, legal, tabloid, ledger, executive, "
                   "NAME-landscape) or WxH in pt, mm, cm or in";
        config += ", \"pageType\": 1, \"pageWidth\": " + std::to_string(request.fixed.width) +
                  ", \"pageHeight\": " + std::to_string(request.fixed.height);
    }
    static const std::pair<const char*, const char*> kInformation[] = {
        {"--title", "title"}, {"--author", "author"}, {"--subject", "subject"}, {"--keywords", "keyWords"}};
    for (const auto& [option, key] : kInformation)
        if (const auto value = arguments.Value(option))
            config += std::string(", \"") + key + "\": " + JsonString(*value);
    config += ", \"creator\": \"kpdf images\"}";
    request.config = config;
    return arguments.Error();
}

// The text layer options: none without --ocr or --hocr; an error text when they are not valid.
std::string ReadTextPageOptions(Arguments& arguments, const Request& request,
                                std::optional<TextPageOptions>& options) {
    const bool ocr = arguments.Flag("--ocr");
    const auto hocr = arguments.Value("--hocr");
    if (!ocr && !hocr) {
        if (arguments.Value("--ocr-lang") || arguments.Value("--ocr-psm") || arguments.Value("-j"))
            return "--ocr-lang, --ocr-psm and -j go with --ocr or --hocr";
        return {};
    }
    if (ocr && hocr)
        return "--ocr recognises the text, --hocr places what a file holds: give one of them";
    if (hocr && (arguments.Value("--ocr-lang") || arguments.Value("--ocr-psm")))
        return "--ocr-lang and --ocr-psm go with --ocr";
    options.emplace();
    options->recognition.languages = arguments.Value("--ocr-lang").value_or("eng");
    options->recognition.pageSegmentation = arguments.Integer("--ocr-psm", 3, 0, 13);
    options->hocr = hocr.value_or("");
    options->jobs = arguments.Integer("-j", UsableCores(), 1, 1024);
    options->compression = request.compression;
    options->jpegAsIs = request.jpegAllowed && request.jpegMode != 2;
    options->layers = arguments.Flag("--mrc");
    options->assumedDpi = request.assumedDpi;
    options->fixed = request.fixed;
    options->quiet = arguments.Flag("-q");
    return arguments.Error();
}

int SupplyPath(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
               unsigned int) {
    const auto* path = static_cast<const std::string*>(userData);
    if (allocator(buffer, path->size() + 1) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, path->c_str(), path->size() + 1);
    *size = path->size() + 1;
    return PDF_OK;
}

int SupplyBytes(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
                unsigned int) {
    const auto* bytes = static_cast<const std::string*>(userData);
    if (allocator(buffer, bytes->size()) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, bytes->data(), bytes->size());
    *size = bytes->size();
    return PDF_OK;
}

struct MemoryOutput {
    const std::string& path;
    bool saved = false;
    std::string reason;
};

void SaveBytes(void* userData, const unsigned char* bytes, size_t length) {
    auto* output = static_cast<MemoryOutput*>(userData);
    if (IsStandardStream(output->path)) {
        output->saved =
            WriteStandardOutput(std::string(reinterpret_cast<const char*>(bytes), length), output->reason);
        return;
    }
    output->saved = SaveFile(output->path, bytes, length);
    if (!output->saved)
        output->reason = OutputProblem(output->path);
}

int Finish(PdfWriter* writer, const Request& request) {
    int code = PDF_OK;
    std::string reason;
    if (request.memory) {
        MemoryOutput output{request.output, false, {}};
        code = GetPdfStream(writer, SaveBytes, &output);
        if (code == PDF_OK && !output.saved)
            code = PDF_ERR_WRITER;
        reason = output.reason;
    } else {
        code = EndPdfFile(writer);
        if (code != PDF_OK)
            reason = OutputProblem(request.output);
    }
    ReleasePdf(writer);
    return code == PDF_OK ? 0 : Fail(OutputName(request.output), code, reason);
}

// A JPEG embedded as it is when the library takes it so (the page-making exports decode every image): a
// page of the JPEG's upright size with the JPEG placed over it. False when the bytes are not a JPEG this
// path takes.
bool AddJpegPage(PdfWriter* writer, const Request& request, const std::string& bytes, int& code) {
    KimgJpegHeaders facts;
    if (!request.jpegAllowed || request.jpegMode == 2 ||
        GetJPEGHeaders(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &facts, nullptr,
                       nullptr, nullptr) != KIMG_OK ||
        facts.width <= 0 || facts.height <= 0)
        return false;
    // The library shows the picture upright in every mode: turned by the matrix when it embeds the JPEG,
    // turned pixels when it decodes it.
    const bool turned = facts.orientation >= 5;
    const PageSize& fixed = request.fixed;
    const PageBox box = turned ? PageFor(facts.height, facts.width, facts.yDpi, facts.xDpi,
                                         request.assumedDpi, fixed.width, fixed.height)
                               : PageFor(facts.width, facts.height, facts.xDpi, facts.yDpi,
                                         request.assumedDpi, fixed.width, fixed.height);
    PdfPage* page = AddPdfPage(writer, box.pageWidth, box.pageHeight);
    const std::string placement = "{\"imageWidth\": " + std::to_string(box.width) +
                                  ", \"imageHeight\": " + std::to_string(box.height) + ", \"position\": [" +
                                  std::to_string(box.x) + ", " + std::to_string(box.y) + "]}";
    code =
        AddImageToPage(writer, page, placement.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), PDF_COMPRESSION_AUTO);
    const int written = EndWritePdfPage(writer, page);
    if (code == PDF_OK)
        code = written;
    return true;
}

// Whether a file begins as a JPEG does: only those are read whole here, the library reads the others
// itself (a raw scan read here would sit in memory next to its decoded pixels).
bool StartsAsJpeg(const std::string& path) {
    unsigned char start[3] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool jpeg =
        std::fread(start, 1, 3, file) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
    std::fclose(file);
    return jpeg;
}

// The progress line by pages: the library tells each page it makes of a file with the file's image
// count; an input not started yet counts as one page until then.
class PageProgress {
public:
    PageProgress(int inputs, bool quiet) : bar_(inputs, quiet), inputsAfter_(inputs) {}

    void StartInput() { --inputsAfter_; }
    // The library's line about a page of the current input.
    static void Watch(const std::string& line) {
        int done = 0, count = 0;
        if (current_ && std::sscanf(line.c_str(), "Image %d of %d of the file done", &done, &count) == 2)
            current_->Show(done, count);
    }
    // A page made by kpdf itself.
    void PageMade() { Show(1, 1); }
    void EndInput() { pagesBefore_ = shown_; }

    void Listen() { current_ = this; }
    ~PageProgress() { current_ = nullptr; }

private:
    void Show(int done, int count) {
        shown_ = pagesBefore_ + done;
        bar_.Advance(shown_, pagesBefore_ + std::max(count, done) + inputsAfter_);
    }

    ProgressBar bar_;
    int inputsAfter_;
    int pagesBefore_ = 0, shown_ = 0;
    static PageProgress* current_;
};

PageProgress* PageProgress::current_ = nullptr;

} // namespace

int ImagesCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2,
                        {"-o", "--compression", "--quality", "--page", "--dpi", "--jpeg-mode",
                         "--pdf-version", "--pdfa", "--title", "--author", "--subject", "--keywords",
                         "--mrc-sensitivity", "--mrc-level", "--ocr-lang", "--ocr-psm", "--hocr", "-j"},
                        {"--memory", "-q", "--mrc", "--jbig2-lossy", "--ocr"});
    if (!arguments.Error().empty())
        return UsageError("images", arguments.Error());
    if (arguments.Positional().empty() || !arguments.Value("-o"))
        return UsageError("images", "give the image files (- for the standard input) and -o OUTPUT.pdf");
    Request request;
    request.output = *arguments.Value("-o");
    if (const std::string problem = InputsAndOutputProblem(arguments.Positional(), request.output);
        !problem.empty())
        return UsageError("images", problem);
    request.memory = arguments.Flag("--memory") || IsStandardStream(request.output);
    if (const std::string error = BuildConfiguration(arguments, request); !error.empty())
        return UsageError("images", error);
    std::optional<TextPageOptions> textPages;
    if (const std::string error = ReadTextPageOptions(arguments, request, textPages); !error.empty())
        return UsageError("images", error);
    ImageNotes::TellAssumedResolution(!arguments.Value("--dpi") && !arguments.Flag("-q"));
    // Level A asks for the logical structure of the pages besides what level B asks for; the library
    // decides which level the file claims.
    if (const auto pdfa = arguments.Value("--pdfa"); pdfa && (*pdfa == "1a" || *pdfa == "2a"))
        std::fprintf(stderr,
                     "kpdf: warning: --pdfa %s: level A is claimed only when the library writes the logical "
                     "structure (tags) of the pages; check the file before relying on level A\n",
                     pdfa->c_str());
    std::vector<Input> inputs;
    for (const std::string& name : arguments.Positional()) {
        Input input{name, {}, false};
        std::string reason;
        if (IsStandardStream(name) ? !ReadInput(name, input.bytes, reason)
                                   : !(reason = UnreadableReason(name)).empty())
            return Fail(InputName(name), PDF_ERR_FILE_OPEN, reason);
        input.read = IsStandardStream(name);
        inputs.push_back(std::move(input));
    }
    int code = -1;
    PdfWriter* writer = request.memory
                            ? PDFInitFromJsonString(request.config.c_str(), ImageNotes::Record, &code)
                            : PDFInitForFileFromJsonString(request.config.c_str(), request.output.c_str(),
                                                           ImageNotes::Record, &code);
    if (!writer)
        return Fail(OutputName(request.output), code,
                    request.memory ? std::string() : OutputProblem(request.output));
    if (textPages) {
        const int failed = MakeTextPages(writer, inputs, *textPages);
        return failed ? failed : Finish(writer, request);
    }
    PageProgress progress(static_cast<int>(inputs.size()), arguments.Flag("-q"));
    progress.Listen();
    ImageNotes::Watch(PageProgress::Watch);
    for (Input& input : inputs) {
        progress.StartInput();
        ImageNotes::Clear();
        std::string reason;
        // Only JPEGs can take kpdf's own path: other files are not read here.
        if (!input.read && request.jpegAllowed && request.jpegMode != 2 && StartsAsJpeg(input.name))
            input.read = ReadInput(input.name, input.bytes, reason);
        if (input.read && AddJpegPage(writer, request, input.bytes, code))
            progress.PageMade();
        else if (IsStandardStream(input.name))
            code = CreatePageFromImageFileStream(writer, &input.bytes, 1, SupplyBytes);
        else
            code = CreatePageFromImageFile(writer, &input.name, 1, SupplyPath);
        input.bytes.clear();
        const std::string name = InputName(input.name);
        ImageNotes::Print(name);
        if (code != PDF_OK) {
            std::string what = name;
            if (code == PDF_ERR_COLOUR_CLUSTER)
                what += std::string(" (") + GetColourClusterErrorString(writer) + ")";
            // An unfinished document leaves the output as it was.
            ReleasePdf(writer);
            return Fail(what, code,
                        code == PDF_ERR_IMAGE_LOAD ? ImageNotes::DecodingFailure() : std::string());
        }
        progress.EndInput();
    }
    return Finish(writer, request);
}

} // namespace kpdf
