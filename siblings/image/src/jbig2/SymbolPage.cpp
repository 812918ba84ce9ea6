#include "jbig2/SymbolPage.h"

#include "jbig2/ComponentFinder.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kimg {
namespace {

// Glyphs of print are small; large shapes (rules, pictures) rarely repeat and stay in the residual.
constexpr int kMaxSymbolSide = 256;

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
    std::unordered_map<std::string, size_t> indexOf;
    std::vector<Candidate> candidates;
    for (const ComponentBox& box : findComponents(page)) {
        if (box.width > kMaxSymbolSide || box.height > kMaxSymbolSide)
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

    SymbolPage split{{}, {}, page};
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
