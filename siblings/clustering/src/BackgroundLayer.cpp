/*
 * Builds the reduced background picture that lies behind the ink. Runs whose component belongs to
 * an ink layer are masked with a margin, the remaining pixels are averaged block by block, and
 * blocks left without a pixel are filled before the paper is flattened and the grain smoothed. The
 * number of pixels behind each mean travels beside the raster and is handed to the flattening
 * step. The later steps get the same block factor as the averaging, since they pair blocks with a
 * grid laid over the full scan.
 */
#include "BackgroundLayer.h"

#include "GrainSmoother.h"
#include "HoleFiller.h"
#include "PaperFlattener.h"

#include <algorithm>
#include <cstring>

namespace colourclustering {
namespace {

// Marks the ink and a rim of `radius` pixels around it: the rim holds the blurred edge of each
// stroke, which would otherwise stay behind as a ghost outline.
std::vector<uint8_t> CoverInk(const ScanImage& scan, const StrokeRuns& runs, const RunLabels& labels,
                              const InkClusters& clusters, int radius) {
    std::vector<uint8_t> covered(scan.PixelCount(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        // A negative layer means the component is in no ink layer; its pixels stay uncovered and
        // are averaged into the background.
        if (clusters.layerOfComponent[labels.componentOfRun[i]] < 0) {
            continue;
        }
        const StrokeRun& run = runs[i];
        const int x0 = std::max(0, run.x0 - radius);
        // x1 is one past the run's last pixel, so a run from 10 to 15 with radius 3 covers columns
        // 7 to 17.
        const int x1 = std::min(scan.width, run.x1 + radius);
        for (int y = std::max(0, run.y - radius); y <= std::min(scan.height - 1, run.y + radius); ++y) {
            std::memset(&covered[static_cast<size_t>(y) * scan.width + x0], 1, static_cast<size_t>(x1 - x0));
        }
    }
    return covered;
}

// Block means of the uncovered pixels; a block with no uncovered pixel is a hole. `samples` receives
// the number of uncovered pixels of each block.
MaskedRaster Downsample(const ScanImage& scan, const std::vector<uint8_t>& covered, int factor,
                        std::vector<uint8_t>& samples) {
    MaskedRaster raster;
    // Rounds up so that a partial block at the right or bottom edge is kept: 100 pixels at factor
    // 3 give 34 blocks, the last one a single column wide.
    raster.width = (scan.width + factor - 1) / factor;
    raster.height = (scan.height + factor - 1) / factor;
    raster.stride = (raster.width * 3 + 3) / 4 * 4;
    raster.bgr.assign(static_cast<size_t>(raster.stride) * raster.height, 0);
    raster.valid.assign(static_cast<size_t>(raster.width) * raster.height, 0);
    samples.assign(raster.valid.size(), 0);
    // Four sums per block: the three channels and the count of uncovered pixels. One row of blocks
    // is held at a time.
    std::vector<uint32_t> sums(static_cast<size_t>(raster.width) * 4);
    for (int by = 0; by < raster.height; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = by * factor; y < std::min(scan.height, (by + 1) * factor); ++y) {
            const uint8_t* row = scan.Row(y);
            const uint8_t* cover = &covered[static_cast<size_t>(y) * scan.width];
            for (int bx = 0; bx < raster.width; ++bx) {
                uint32_t* s = &sums[static_cast<size_t>(bx) * 4];
                for (int x = bx * factor; x < std::min(scan.width, (bx + 1) * factor); ++x) {
                    if (!cover[x]) {
                        s[0] += row[x * 3];
                        s[1] += row[x * 3 + 1];
                        s[2] += row[x * 3 + 2];
                        ++s[3];
                    }
                }
            }
        }
        for (int bx = 0; bx < raster.width; ++bx) {
            const uint32_t* s = &sums[static_cast<size_t>(bx) * 4];
            if (s[3] == 0) {
                continue;
            }
            uint8_t* out = &raster.bgr[static_cast<size_t>(by) * raster.stride + bx * 3];
            for (int k = 0; k < 3; ++k) {
                // Adding half the count rounds to nearest: a sum of 11 over 4 pixels gives 3, not
                // 2.
                out[k] = static_cast<uint8_t>((s[k] + s[3] / 2) / s[3]);
            }
            raster.valid[static_cast<size_t>(by) * raster.width + bx] = 1;
            // Capped because the count is kept in a byte: 256 samples, a full block at factor 16,
            // would otherwise wrap to 0 and look like a hole.
            samples[static_cast<size_t>(by) * raster.width + bx] =
                static_cast<uint8_t>(std::min<uint32_t>(s[3], 255));
        }
    }
    return raster;
}

} // namespace

BackgroundPicture BuildBackground(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                                  const RunLabels& labels, const InkClusters& clusters,
                                  const CompressorSettings& settings) {
    MaskedRaster raster;
    std::vector<uint8_t> samples;
    {
        // The mask takes a byte per scan pixel, so the enclosing block releases it as soon as the
        // means exist.
        const std::vector<uint8_t> covered = CoverInk(scan, runs, labels, clusters, settings.coverRadius);
        raster = Downsample(scan, covered, settings.backgroundFactor, samples);
    }
    // Must come before the pixels are moved out below, while the raster still has both its colours
    // and its valid flags.
    FillHoles(raster, grid.DominantPaper());
    BackgroundPicture picture;
    picture.width = raster.width;
    picture.height = raster.height;
    picture.stride = raster.stride;
    picture.bgr = std::move(raster.bgr);
    FlattenPaper(grid, settings.backgroundFactor, samples, picture);
    SmoothGrain(grid, settings.backgroundFactor, picture);
    return picture;
}

} // namespace colourclustering
