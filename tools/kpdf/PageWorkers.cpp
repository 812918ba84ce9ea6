/*
 * Loads, decodes and, if wanted, recognises inputs on several threads while a caller takes the
 * results in order. A worker claims the next index under the mutex, prepares its pages without
 * holding it and stores them in the slot of that index; Take waits for the slot, empties it and so
 * lets the workers claim further inputs. Both sides wait on one condition variable and therefore
 * wake all waiters. An input that fails still fills its slot, with a code and a reason, so that
 * the taker is not left waiting.
 */
#include "PageWorkers.h"

#include "StandardStreams.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

#include <exception>

namespace kpdf {

namespace {

// Callback of loadMultiImageFromMem. userData is the page vector of LoadImageInput, and the bytes
// are copied into a new page at its end, which keeps the pages in the order of the calls.
int KeepPage(void* userData, const unsigned char* bytes, size_t count) {
    auto* pages = static_cast<std::vector<DecodedPage>*>(userData);
    pages->emplace_back();
    pages->back().dib.assign(reinterpret_cast<const char*>(bytes), count);
    return 0;
}

} // namespace

// A thread count below 1 counts as 1. With 4 threads ahead_ is 8: inputs 0 to 7 may be claimed
// before the first one is taken.
PageWorkers::PageWorkers(size_t inputs, PageLoader load, int threads,
                         std::unique_ptr<kestrelocr::Recogniser> recogniser,
                         const kestrelocr::Settings& settings, int assumedDpi)
    : inputs_(inputs), load_(std::move(load)), recognise_(recogniser != nullptr), settings_(settings),
      assumedDpi_(assumedDpi), ahead_(2 * size_t(threads > 0 ? threads : 1)), done_(inputs) {
    // The threads start in the body, when the members they use are initialised.
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i)
        threads_.emplace_back(&PageWorkers::Work, this, i == 0 ? std::move(recogniser) : nullptr);
}

PageWorkers::~PageWorkers() {
    {
        // Set under the mutex, so that a worker between its test and its wait cannot miss the
        // wake-up. A worker that is preparing an input finishes it first, and the joins wait for
        // that.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

InputPages PageWorkers::Take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_[index].has_value(); });
    InputPages pages = std::move(*done_[index]);
    // The slot is filled once and emptied here, so a second Take of the same index would wait
    // forever.
    done_[index].reset();
    taken_ = index + 1;
    changed_.notify_all();
    return pages;
}

void PageWorkers::Work(std::unique_ptr<kestrelocr::Recogniser> recogniser) {
    std::string openFailure;
    // The threads after the first open their engines here, in parallel. If that fails, the worker
    // goes on claiming inputs and answers each with the reason.
    if (recognise_ && !recogniser)
        recogniser = kestrelocr::Recogniser::Open(settings_, openFailure);
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Only a few inputs ahead of the writer, so that memory holds a few pages, not the document.
            changed_.wait(lock, [&] { return stopping_ || next_ >= inputs_ || next_ < taken_ + ahead_; });
            if (stopping_ || next_ >= inputs_)
                return;
            index = next_++;
        }
        InputPages pages;
        if (recognise_ && !recogniser) {
            pages.code = PDF_ERR_INVALID_ARGUMENT;
            pages.reason = openFailure;
        } else {
            try {
                pages = Prepare(index, recogniser.get());
            } catch (const std::exception&) {
                // Drops half-made pages and keeps the exception inside the thread, where it would
                // end the process.
                pages = InputPages();
                pages.code = PDF_ERR_NO_MEMORY;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_[index] = std::move(pages);
        }
        changed_.notify_all();
    }
}

// Uses up the input: its bytes are moved into the result or released, so it cannot be loaded
// twice.
InputPages LoadImageInput(Input& input, bool jpegAsIs) {
    InputPages result;
    if (!input.read && !ReadInput(input.name, input.bytes, result.reason)) {
        result.code = PDF_ERR_FILE_OPEN;
        return result;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.bytes.data());
    if (loadMultiImageFromMem(bytes, input.bytes.size(), &result.pages, nullptr, KeepPage, nullptr,
                              nullptr) != KIMG_OK ||
        result.pages.empty()) {
        // A file that breaks off after some pages counts as failed as a whole.
        result.code = PDF_ERR_IMAGE_LOAD;
        result.reason = kimgLastMessage();
        result.pages.clear();
        return result;
    }
    int format = KIMG_FORMAT_UNKNOWN;
    // The bytes pointer refers to input.bytes, so the format is found before the move.
    if (jpegAsIs && result.pages.size() == 1 &&
        kestrFindMemoryFormatStream(bytes, input.bytes.size(), &format) == KIMG_OK &&
        format == KIMG_FORMAT_JPEG)
        result.jpeg = std::move(input.bytes);
    input.bytes = std::string();
    return result;
}

// Stops at the first page that fails; the code then tells the caller to disregard the pages.
InputPages PageWorkers::Prepare(size_t index, kestrelocr::Recogniser* recogniser) {
    InputPages result = load_(index);
    if (result.code != PDF_OK)
        return result;
    for (DecodedPage& page : result.pages) {
        if (!ReadDibPixels(page.dib, page.pixels)) {
            result.code = PDF_ERR_IMAGE_LOAD;
            result.reason = "the decoded image is not a bitmap kpdf reads";
            return result;
        }
        if (recogniser && !recogniser->Recognise(page.pixels.Bitmap(assumedDpi_), page.text, result.reason)) {
            result.code = PDF_ERR_IMAGE_LOAD;
            return result;
        }
        // The engine is done with the pixels; the page keeps its DIB for the writer.
        page.pixels.pixels = std::vector<unsigned char>();
    }
    return result;
}

} // namespace kpdf
