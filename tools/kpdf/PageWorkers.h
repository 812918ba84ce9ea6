#pragma once

#include "DibPixels.h"
#include "ImageInput.h"

#include <kestrelocr/Recogniser.h>

#include <condition_variable>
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
};

// The pages of one input, or why it has none: a library result code and the reason.
struct InputPages {
    std::string jpeg; // the input itself when it is a JPEG of one page to be placed as it is
    std::vector<DecodedPage> pages;
    int code = 0;
    std::string reason;
};

// Threads that read, decode and (with a recogniser) recognise the inputs in order, each thread with
// its own engine, a few inputs ahead of the one taken: the pages are written in order by the taker.
class PageWorkers {
public:
    // recogniser: null to decode only; otherwise the first thread's engine, the others opening theirs
    // with settings.
    PageWorkers(std::vector<Input>& inputs, int threads, bool jpegAsIs,
                std::unique_ptr<kestrelocr::Recogniser> recogniser, const kestrelocr::Settings& settings,
                int assumedDpi);
    ~PageWorkers();
    PageWorkers(const PageWorkers&) = delete;
    PageWorkers& operator=(const PageWorkers&) = delete;

    // The pages of input index (taken in order, each once), waiting for them.
    InputPages Take(size_t index);

private:
    void Work(std::unique_ptr<kestrelocr::Recogniser> recogniser);
    InputPages Prepare(Input& input, kestrelocr::Recogniser* recogniser);

    std::vector<Input>& inputs_;
    const bool jpegAsIs_;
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
