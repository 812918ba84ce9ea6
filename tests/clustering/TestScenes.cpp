/*
 * Draws the pages that the tests compress and measures how well the resulting masks match them. A
 * test turns a page into a DIB, runs it through one of the two modules and passes the coverage map
 * to the measures, which walk it in step with the truth kept by the canvas. The map must therefore
 * have the canvas's size, one entry per pixel, with 0 for uncovered. Fixed noise seeds are passed
 * in, so limits can be tuned to known pages.
 */
#include "TestScenes.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace clusteringtest {

const CompressorModule& RealCompressor() {
    // Loaded on the first call and kept until the program ends, so the reference stays valid.
    static const CompressorModule module(CLUSTERING_MODULE_PATH);
    return module;
}

const CompressorModule& FixtureCompressor() {
    static const CompressorModule module(CLUSTERING_FIXTURE_PATH);
    return module;
}

ScanCanvas MixedPage::Make() {
    ScanCanvas canvas(900, 700, kPaper);
    canvas.DrawTextLine(40, 60, 14, 28, 4, kBlack, 1);
    canvas.DrawTextLine(40, 140, 14, 28, 4, kRed, 2);
    canvas.DrawTextLine(40, 220, 14, 28, 4, kBlue, 3);
    // The band has to come before the light text, which it would otherwise paint over.
    canvas.FillRect(kBandBox, kBand);
    canvas.DrawTextLine(60, 375, 12, 26, 4, kLight, 4);
    canvas.DrawPhoto(kPhotoBox);
    canvas.DrawTextLine(40, 520, 12, 28, 4, kBlack, 1);
    // Blur comes before noise, as it would smooth the noise away.
    canvas.Blur();
    canvas.AddNoise(4.0, 7);
    return canvas;
}

ScanCanvas MakeTextPage() {
    ScanCanvas canvas(400, 300, {250, 250, 250});
    canvas.DrawTextLine(20, 60, 10, 26, 4, {20, 20, 20}, 1);
    canvas.DrawTextLine(20, 150, 10, 26, 4, {20, 20, 20}, 1);
    canvas.DrawTextLine(20, 240, 10, 26, 4, {20, 20, 20}, 1);
    canvas.Blur();
    canvas.AddNoise(3.0, 11);
    return canvas;
}

double InkRecall(const ScanCanvas& canvas, const std::vector<int>& coverage, uint8_t inkId) {
    size_t ink = 0, covered = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.TruthAt(x, y) == inkId) {
                ++ink;
                covered += coverage[static_cast<size_t>(y) * canvas.Width() + x] != 0 ? 1 : 0;
            }
        }
    }
    // An ink that is not on the page gives 0, which fails a minimum instead of passing it.
    return ink == 0 ? 0.0 : static_cast<double>(covered) / static_cast<double>(ink);
}

double StrayCoverage(const ScanCanvas& canvas, const std::vector<int>& coverage, int margin) {
    auto nearInk = [&](int x, int y) {
        for (int dy = -margin; dy <= margin; ++dy) {
            for (int dx = -margin; dx <= margin; ++dx) {
                const int sx = x + dx, sy = y + dy;
                if (sx >= 0 && sy >= 0 && sx < canvas.Width() && sy < canvas.Height()) {
                    const uint8_t truth = canvas.TruthAt(sx, sy);
                    // The photo is not ink, so a mask inside it is stray unless a stroke is near.
                    if (truth != 0 && truth != static_cast<uint8_t>(Truth::Photo)) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    size_t covered = 0, stray = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (coverage[static_cast<size_t>(y) * canvas.Width() + x] != 0) {
                ++covered;
                stray += nearInk(x, y) ? 0 : 1;
            }
        }
    }
    // Empty coverage gives 0, the best value, so this measure needs InkRecall beside it.
    return covered == 0 ? 0.0 : static_cast<double>(stray) / static_cast<double>(covered);
}

int MainLayerOf(const ScanCanvas& canvas, const std::vector<int>& coverage, uint8_t inkId) {
    std::map<int, size_t> votes;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const int layer = coverage[static_cast<size_t>(y) * canvas.Width() + x];
            // Uncovered pixels do not vote, so even a poorly covered ink gets a layer.
            if (canvas.TruthAt(x, y) == inkId && layer != 0) {
                ++votes[layer];
            }
        }
    }
    int best = 0;
    size_t bestVotes = 0;
    for (const auto& [layer, count] : votes) {
        // The map is sorted by layer, so on a tie the lowest number wins.
        if (count > bestVotes) {
            best = layer;
            bestVotes = count;
        }
    }
    return best;
}

int MaxChannelDifference(int r, int g, int b, Rgb reference) {
    return std::max({std::abs(r - reference.r), std::abs(g - reference.g), std::abs(b - reference.b)});
}

} // namespace clusteringtest
