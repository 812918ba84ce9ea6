/*
 * Paints each non-empty run list into a byte mask cropped to its box, passes it through
 * UnifyGlyphs and reports it to the sink. One mask buffer and one image descriptor serve all the
 * calls, so the pixels behind a mask's data pointer are overwritten when the next layer is
 * painted.
 */
#include "LayerDelivery.h"

#include "GlyphUnifier.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace colourclustering {
namespace {

constexpr int32_t kMaskFormat = 0;

// Starts inverted so that the first run replaces every bound. With no runs Width() would be
// negative, so empty lists must be skipped beforehand.
struct MaskBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1; // inclusive

    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

MaskBox BoxOf(const StrokeRuns& runs) {
    MaskBox box;
    for (const StrokeRun& run : runs) {
        box.left = std::min(box.left, run.x0);
        // x1 is exclusive: a run with x0 = 10 and x1 = 14 gives right = 13 and Width() = 4.
        box.right = std::max(box.right, run.x1 - 1);
        box.top = std::min(box.top, run.y);
        box.bottom = std::max(box.bottom, run.y);
    }
    return box;
}

void PaintMask(const MaskBox& box, const StrokeRuns& runs, MaskBitmap& mask) {
    mask.width = box.Width();
    mask.height = box.Height();
    // Zeroes the whole buffer, since it still holds the previous layer's pixels.
    mask.pixels.assign(static_cast<size_t>(box.Width()) * box.Height(), 0);
    for (const StrokeRun& run : runs) {
        std::memset(&mask.pixels[static_cast<size_t>(run.y - box.top) * box.Width() + (run.x0 - box.left)], 1,
                    static_cast<size_t>(run.x1 - run.x0));
    }
}

} // namespace

void DeliverLayers(const LayerSink& sink, const BackgroundPicture& background, const uint8_t paperBgr[3],
                   const InkClusters& clusters, const std::vector<StrokeRuns>& coresOfLayer) {
    // Empty layers are left out, so the total matches the mask calls made below.
    const auto layerCount = static_cast<int32_t>(std::count_if(
        coresOfLayer.begin(), coresOfLayer.end(), [](const StrokeRuns& r) { return !r.empty(); }));
    ClusterImage image{};
    image.length = static_cast<int64_t>(background.bgr.size());
    image.data = background.bgr.data();
    image.width = background.width;
    image.height = background.height;
    image.stride = background.stride;
    image.format = COLORCLUSTERING_FORMAT_BGR24;
    // The paper colour is stored blue first but passed red first.
    sink.callback(sink.userData, 0, 0, paperBgr[2], paperBgr[1], paperBgr[0], &image, 1, layerCount, 0);

    MaskBitmap mask;
    int32_t index = 0;
    for (size_t i = 0; i < coresOfLayer.size(); ++i) {
        if (coresOfLayer[i].empty()) {
            continue;
        }
        const InkLayer& layer = clusters.layers[i];
        const MaskBox box = BoxOf(coresOfLayer[i]);
        PaintMask(box, coresOfLayer[i], mask);
        UnifyGlyphs(mask);
        image.length = static_cast<int64_t>(mask.pixels.size());
        image.data = mask.pixels.data();
        image.width = box.Width();
        image.height = box.Height();
        image.stride = box.Width();
        image.format = kMaskFormat;
        // Numbers masks from 1, as the background took 0; skipped layers leave no gap, so the last
        // mask gets layerCount.
        sink.callback(sink.userData, box.left, box.top, layer.red, layer.green, layer.blue, &image, 0,
                      layerCount, ++index);
    }
}

} // namespace colourclustering
