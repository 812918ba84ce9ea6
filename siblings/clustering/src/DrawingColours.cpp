/*
 * Finds long ink components whose core pixels stray too far from their own mean colour, and takes
 * them out of the ink. One pass over the runs sums each candidate's Lab distances, then a last
 * pass decides. Box, peak contrast, ink flag and core colour must already be measured.
 */
#include "DrawingColours.h"

#include "ColourMath.h"

#include <algorithm>
#include <cmath>

namespace colourclustering {

void DropManyColouredDrawings(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                              const RunLabels& labels, const CompressorSettings& settings,
                              std::vector<StrokeComponent>& components) {
    auto isDrawing = [&](const StrokeComponent& c) {
        return c.ink && std::max(c.right - c.left, c.bottom - c.top) >= settings.lineArtSide;
    };
    std::vector<size_t> drawings;
    for (size_t i = 0; i < components.size(); ++i) {
        if (isDrawing(components[i])) {
            drawings.push_back(i);
        }
    }
    if (drawings.empty()) {
        return;
    }
    struct Spread {
        LabColour ink;
        double sum = 0;
        int64_t count = 0;
    };
    std::vector<Spread> spreads(components.size());
    for (const size_t i : drawings) {
        const StrokeComponent& c = components[i];
        // coreBgr is stored blue first, while ToLab takes red first.
        spreads[i].ink = ToLab(c.coreBgr[2], c.coreBgr[1], c.coreBgr[0]);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const StrokeComponent& c = components[labels.componentOfRun[i]];
        if (!isDrawing(c)) {
            continue;
        }
        Spread& spread = spreads[labels.componentOfRun[i]];
        const uint8_t* row = scan.Row(run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            // The same core test picked the pixels behind coreBgr, so rims lightened by blur do
            // not count as another colour.
            if (IsColourCore(PaperContrast(scan, grid, x, run.y), c.peakContrast)) {
                const uint8_t* p = row + x * 3;
                spread.sum += std::sqrt(LabDistanceSquared(ToLab(p[2], p[1], p[0]), spread.ink));
                ++spread.count;
            }
        }
    }
    for (const size_t i : drawings) {
        // Compares means without dividing: at a merge distance of 10, 200 pixels summing to 2400
        // average 12, so the component is dropped.
        if (spreads[i].count > 0 &&
            spreads[i].sum > settings.mergeDistance * static_cast<double>(spreads[i].count)) {
            components[i].ink = false;
            components[i].drawing = true;
        }
    }
}

} // namespace colourclustering
