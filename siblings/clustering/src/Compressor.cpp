/*
 * Runs one compression from start to end: decode the bitmap, measure the paper, find and label the
 * runs that stand out, decide which components are ink and group them by colour. The background
 * and the stroke cores are then built from the same runs, labels and clusters, whose indices refer
 * to each other and so must stay unchanged between the steps.
 */
#include "Compressor.h"

#include "BackgroundGrid.h"
#include "BackgroundLayer.h"
#include "CandidateScanner.h"
#include "ComponentLabeler.h"
#include "CompressorLog.h"
#include "CompressorSettings.h"
#include "DibDecoder.h"
#include "ForegroundComponents.h"
#include "InkClusterer.h"
#include "ScanImage.h"
#include "StrokeCores.h"

#include <algorithm>

namespace colourclustering {

int32_t CompressScan(const uint8_t* dib, int32_t dibSize, const LayerSink& sink, int32_t sensitivity,
                     int32_t compressLevel) {
    // Checked first, so that no work is done for a result nobody can receive.
    if (sink.callback == nullptr) {
        return COLORCLUSTERING_ERR_ARGUMENT;
    }
    ScanImage scan;
    const int status = DecodeDib(dib, dibSize, scan);
    if (status != COLORCLUSTERING_OK) {
        return status;
    }
    // Needs the decoded dpi, and stays mutable because the background factor may change below.
    CompressorSettings settings = CompressorSettings::For(sensitivity, compressLevel, scan.dpi);
    LogLine("ColorClustering: scan %d x %d at %d dpi, sensitivity %d, compress level %d\n", scan.width,
            scan.height, scan.dpi, std::clamp(sensitivity, 0, 100), std::clamp(compressLevel, 0, 100));

    const BackgroundGrid grid(scan, settings);
    const StrokeRuns runs = FindStrokeCandidates(scan, grid);
    const RunLabels labels = LabelComponents(runs);
    const std::vector<StrokeComponent> components = AnalyseComponents(scan, grid, runs, labels, settings);
    const InkClusters clusters = ClusterInk(components, settings);
    const size_t inkComponents = static_cast<size_t>(
        std::count_if(components.begin(), components.end(), [](const StrokeComponent& c) { return c.ink; }));
    LogLine("ColorClustering: %zu of %zu components are ink, %zu colour layers\n", inkComponents,
            components.size(), clusters.layers.size());

    if (std::any_of(components.begin(), components.end(),
                    [](const StrokeComponent& c) { return c.drawing; })) {
        // Whether there are drawings is known only after the component analysis, and the factor
        // must be replaced before BuildBackground reads it.
        settings.backgroundFactor = settings.drawingFactor;
    }
    const BackgroundPicture background = BuildBackground(scan, grid, runs, labels, clusters, settings);
    LogLine("ColorClustering: background %d x %d (factor %d)\n", background.width, background.height,
            settings.backgroundFactor);
    const std::vector<StrokeRuns> cores =
        CutStrokeCores(scan, grid, runs, labels, components, clusters, settings);
    // The sink is first used here, so the error returns above leave the callback uncalled.
    DeliverLayers(sink, background, grid.DominantPaper(), clusters, cores);
    return COLORCLUSTERING_OK;
}

} // namespace colourclustering
