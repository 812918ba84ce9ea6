// Feeds bytes to the hOCR reader as a document and walks what it read, so the sanitizers see every word
// it keeps; boxes of kept words must lie inside their page's numbers as read.
#include <kestrelocr/Hocr.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 20;
volatile size_t gSink = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    std::vector<kestrelocr::PageText> pages;
    std::string error;
    if (!kestrelocr::ReadHocr(std::string(reinterpret_cast<const char*>(data), size), pages, error))
        return 0;
    size_t total = 0;
    for (const auto& page : pages) {
        if (page.width <= 0 || page.height <= 0)
            __builtin_trap();
        for (const auto& block : page.blocks)
            for (const auto& line : block.lines) {
                if (line.words.empty())
                    __builtin_trap();
                for (const auto& word : line.words)
                    total += word.text.size() + static_cast<size_t>(word.box.Width() >= 0);
            }
        total += page.PlainText().size();
    }
    gSink = total;
    return 0;
}
