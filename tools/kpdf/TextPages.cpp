/*
 * Turns the inputs into PDF pages, one input after another, each page an image with its text drawn
 * after it. PageWorkers loads the inputs, and MakeTextPages takes them back by index, so pages are
 * written in input order by the calling thread. The text comes either with the decoded page or
 * from HocrPages, whose position must advance once per page to stay in step with the images. Each
 * failure in MakeTextPages releases the writer before returning; success leaves it to the caller.
 */
#include "TextPages.h"

#include "Failure.h"
#include "ImageNotes.h"
#include "ImagePageBox.h"
#include "PageWorkers.h"
#include "ProgressBar.h"
#include "StandardStreams.h"
#include "TextLayer.h"

#include <kestrelocr/Hocr.h>

#include <sched.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace kpdf {

namespace {

bool IsFolder(const std::string& path) {
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// NAME.hocr in the folder for the input NAME.ext.
std::string HocrBeside(const std::string& folder, const std::string& input) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. With folder "out", "scans/a.b.png" becomes "out/a.b.hocr": only the last extension
    // goes. A dot in first place is no extension, so ".png" becomes "out/.png.hocr".
    std::string name = input.substr(input.find_last_of('/') + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + "/" + name + ".hocr";
}

// The hOCR pages placed on the pages made: one file's pages one after the other over all inputs, or
// each input's own file from the folder.
class HocrPages {
public:
    explicit HocrPages(const std::string& source) : source_(source), folder_(IsFolder(source)) {}

    // Reads what the next input's pages take their text from; false with the reason.
    bool StartInput(const Input& input, std::string& problem) {
        // A single file is read for the first input only; later inputs carry on at next_ where the
        // one before stopped. A folder gives a new file, and a new count from 0, for each input.
        if (folder_ || !loaded_) {
            const std::string path = folder_ ? HocrBeside(source_, input.name) : source_;
            std::string bytes, reason;
            if (!ReadInput(path, bytes, reason)) {
                problem = path + ": " + reason;
                return false;
            }
            if (!kestrelocr::ReadHocr(bytes, pages_, reason)) {
                problem = path + ": " + reason;
                return false;
            }
            next_ = 0;
            loaded_ = true;
        }
        return true;
    }

    // The text of the next page; none (and a note) when the hOCR has no more pages.
    kestrelocr::PageText Next(const std::string& inputName) {
        if (next_ < pages_.size())
            return std::move(pages_[next_++]);
        std::fprintf(stderr, "kpdf: %s: the hOCR has no page for this image, left without text\n",
                     inputName.c_str());
        return {};
    }

private:
    std::string source_;
    bool folder_;
    bool loaded_ = false;
    std::vector<kestrelocr::PageText> pages_;
    size_t next_ = 0;
};

// The image's box; with layers, colour and grey images go through the colour-clustering compressor.
std::string Placement(const PageBox& box, bool layers) {
    char text[192];
    std::snprintf(text, sizeof text,
                  "{\"imageWidth\": %.4f, \"imageHeight\": %.4f, \"position\": [%.4f, %.4f], \"layers\": %s}",
                  box.width, box.height, box.x, box.y, layers ? "true" : "false");
    return text;
}

} // namespace

int WriteTextPage(PdfWriter* writer, const TextPageOptions& options, const InputPages& input,
                  const DecodedPage& decoded, const kestrelocr::PageText& text) {
    const DibPixels& pixels = decoded.pixels;
    // A box that came with the decoded page wins; otherwise the pixel size and resolution, the
    // assumed resolution and the fixed page size determine it.
    const PageBox box = decoded.box ? *decoded.box
                                    : PageFor(pixels.width, pixels.height, pixels.xDpi, pixels.yDpi,
                                              options.assumedDpi, options.fixed.width, options.fixed.height);
    PdfPage* page = AddPdfPage(writer, box.pageWidth, box.pageHeight);
    if (!page)
        return PDF_ERR_NO_MEMORY;
    const std::string placement = Placement(box, options.layers);
    // JPEG bytes kept by the input go to the library undecoded; the decoded bitmap is used only
    // when there are none.
    int code = input.jpeg.empty() ? AddDIBToPage(writer, page, placement.c_str(),
                                                 reinterpret_cast<const unsigned char*>(decoded.dib.data()),
                                                 static_cast<int>(decoded.dib.size()), options.compression)
                                  : AddImageToPage(writer, page, placement.c_str(),
                                                   reinterpret_cast<const unsigned char*>(input.jpeg.data()),
                                                   input.jpeg.size(), options.compression);
    if (code == PDF_OK)
        code = AddTextLayer(writer, page, text, box);
    // The page is ended even after a failed step, and the earlier code is the one returned, so the
    // first failure is not hidden by a later one.
    const int written = EndWritePdfPage(writer, page);
    return code == PDF_OK ? written : code;
}

// Counts the cores in the process's affinity mask, not those of the machine: a process bound to 2
// of 8 cores gets 2. The result is at least 1, also when the call fails.
int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    return 1;
}

int MakeTextPages(PdfWriter* writer, std::vector<Input>& inputs, const TextPageOptions& options) {
    std::unique_ptr<kestrelocr::Recogniser> recogniser;
    // With hOCR no recogniser is opened, and the workers are given a null pointer.
    if (options.hocr.empty()) {
        std::string reason;
        recogniser = kestrelocr::Recogniser::Open(options.recognition, reason);
        if (!recogniser) {
            ReleasePdf(writer);
            return UsageError("images", "--ocr: " + reason);
        }
    }
    HocrPages hocr(options.hocr);
    ProgressBar progress(static_cast<int>(inputs.size()), options.quiet);
    // The loader refers to inputs and options by reference, so both must outlive the workers and
    // inputs must not be resized meanwhile.
    PageWorkers workers(
        inputs.size(), [&](size_t index) { return LoadImageInput(inputs[index], options.jpegAsIs); },
        options.jobs, std::move(recogniser), options.recognition, options.assumedDpi);
    int pagesDone = 0;
    for (size_t index = 0; index < inputs.size(); ++index) {
        const std::string name = InputName(inputs[index].name);
        ImageNotes::Clear();
        std::string problem;
        // Comes before the input is taken, so an unreadable hOCR file ends the run before any page
        // of this input is written.
        if (!options.hocr.empty() && !hocr.StartInput(inputs[index], problem)) {
            ReleasePdf(writer);
            return Fail(name, PDF_ERR_FILE_OPEN, problem);
        }
        InputPages input = workers.Take(index);
        if (input.code != PDF_OK) {
            ReleasePdf(writer);
            return Fail(name, input.code, input.reason);
        }
        for (DecodedPage& page : input.pages) {
            const kestrelocr::PageText text = options.hocr.empty() ? std::move(page.text) : hocr.Next(name);
            if (const int code = WriteTextPage(writer, options, input, page, text); code != PDF_OK) {
                ImageNotes::Print(name);
                ReleasePdf(writer);
                return Fail(name, code);
            }
            // Frees the bitmap as soon as its page is written, instead of holding those of all the
            // input's pages until the input is done.
            page.dib = std::string();
            ++pagesDone;
            // The page count of later inputs is not known yet, so each counts as one. With 3
            // inputs, the first of 2 pages, progress goes to 1 of 3 and then 2 of 4.
            progress.Advance(pagesDone, pagesDone + static_cast<int>(inputs.size() - index - 1));
        }
        ImageNotes::Print(name);
    }
    return 0;
}

} // namespace kpdf
