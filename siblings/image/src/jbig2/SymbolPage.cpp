#include "jbig2/SymbolPage.h"

#include "jbig2/ComponentFinder.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kimg {
namespace {

// Glyphs of print are small; large shapes (rules, pictures) rarely repeat and stay in the residual.
constexpr int kMaxSymbolSide = 256;
// Placing a symbol costs about as many bits as coding a few dozen pixels in place: specks, dots and
// halftone dots are cheaper in the residual, whole glyphs are cheaper as symbols.
constexpr int kMinSymbolArea = 48;
// A page of print has a few runs of black per glyph row and a few thousand glyphs; pages far beyond
// that (noise, halftones, dithered pictures) repeat little and are coded as one generic region.
constexpr size_t kPixelsPerRun = 16;
constexpr size_t kPixelsPerComponent = 256;

std::string keyOf(const BilevelImage& bitmap) {
    std::string key(reinterpret_cast<const char*>(bitmap.bits().data()), bitmap.bits().size());
    key += std::to_string(bitmap.width()) + "x" + std::to_string(bitmap.height());
    return key;
}

struct Candidate {
    BilevelImage bitmap;
    std::vector<ComponentBox> boxes;
};

} // namespace

SymbolPage splitIntoSymbols(const BilevelImage& page) {
    SymbolPage split{{}, {}, page};
    const size_t pixels = size_t(page.width()) * size_t(page.height());
    std::vector<ComponentBox> boxes;
    // Small bitmaps are cheap to analyse whatever they hold.
    const size_t maxRuns = pixels / kPixelsPerRun + 4096, maxComponents = pixels / kPixelsPerComponent + 256;
    if (!findComponents(page, maxRuns, boxes) || boxes.size() > maxComponents)
        return split;
    std::unordered_map<std::string, size_t> indexOf;
    std::vector<Candidate> candidates;
    for (const ComponentBox& box : boxes) {
        if (box.width > kMaxSymbolSide || box.height > kMaxSymbolSide ||
            box.width * box.height < kMinSymbolArea)
            continue;
        // The box may hold pixels of a neighbouring component; they are black on the page too, so
        // placing them again changes nothing.
        BilevelImage bitmap = page.crop(box.x, box.y, box.width, box.height);
        const auto [entry, added] = indexOf.emplace(keyOf(bitmap), candidates.size());
        if (added)
            candidates.push_back({std::move(bitmap), {}});
        candidates[entry->second].boxes.push_back(box);
    }
    std::vector<size_t> repeated;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].boxes.size() > 1)
            repeated.push_back(i);
    std::sort(repeated.begin(), repeated.end(), [&](size_t a, size_t b) {
        const BilevelImage &x = candidates[a].bitmap, &y = candidates[b].bitmap;
        return x.height() != y.height() ? x.height() < y.height() : x.width() < y.width();
    });

    for (size_t id = 0; id < repeated.size(); ++id) {
        Candidate& candidate = candidates[repeated[id]];
        for (const ComponentBox& box : candidate.boxes) {
            split.placements.push_back({uint32_t(id), box.x, box.y});
            split.residual.clear(candidate.bitmap, box.x, box.y);
        }
        split.symbols.push_back(std::move(candidate.bitmap));
    }
    std::sort(split.placements.begin(), split.placements.end(),
              [](const auto& a, const auto& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return split;
}

} // namespace kimg
