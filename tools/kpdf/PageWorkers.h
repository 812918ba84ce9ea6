#pragma once

#include "DibPixels.h"
#include "ImageInput.h"
#include "ImagePageBox.h"

#include <kestrelocr/Recogniser.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kpdf {

// One page of an input, decoded, with the text recognised on it.
struct DecodedPage {
    std::string dib;
    DibPixels pixels;
    kestrelocr::PageText text;
    std::optional<PageBox> box; // the page and the image's place on it; none: the page the image makes
};

// The pages of one input, or why it has none: a library result code and the reason.
struct InputPages {
    std::string jpeg; // the input itself when it is a JPEG of one page to be placed as it is
    std::vector<DecodedPage> pages;
    int code = 0;
    std::string reason;
};

// Gives the decoded pages of input index (on a worker's thread).
using PageLoader = std::function<InputPages(size_t index)>;

// The pages of an image input, read and decoded: a JPEG of one page is kept as it is when jpegAsIs.
InputPages LoadImageInput(Input& input, bool jpegAsIs);

// Threads that load and (with a recogniser) recognise the inputs in order, each thread with its own
// engine, a few inputs ahead of the one taken: the pages are written in order by the taker.
class PageWorkers {
public:
    // recogniser: null to load only; otherwise the first thread's engine, the others opening theirs
    // with settings.
    PageWorkers(size_t inputs, PageLoader load, int threads,
                std::unique_ptr<kestrelocr::Recogniser> recogniser, const kestrelocr::Settings& settings,
                int assumedDpi);
    ~PageWorkers();
    PageWorkers(const PageWorkers&) = delete;
    PageWorkers& operator=(const PageWorkers&) = delete;

    // The pages of input index (taken in order, each once), waiting for them.
    InputPages Take(size_t index);

private:
    void Work(std::unique_ptr<kestrelocr::Recogniser> recogniser);
    InputPages Prepare(size_t index, kestrelocr::Recogniser* recogniser);

    const size_t inputs_;
    const PageLoader load_;
    const bool recognise_;
    const kestrelocr::Settings settings_;
    const int assumedDpi_;
    const size_t ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<InputPages>> done_;
    size_t next_ = 0, taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace kpdf
