// Measures the connected stroke components and decides which of them are ink: specks, pieces of
// pictures and solid tints stay in the background.
#pragma once

#include "BackgroundGrid.h"
#include "ComponentLabeler.h"
#include "CompressorSettings.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <cstdint>
#include <vector>

namespace colourclustering {

struct StrokeComponent {
    int32_t area = 0;
    int32_t runs = 0;                                                   // number of horizontal runs
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1; // inclusive box
    int32_t picturePixels = 0;                                          // pixels lying in picture cells
    int32_t peakContrast = 0;                                           // largest distance from the paper
    float inkBgr[3] = {};     // mean colour of the stroke's interior (of its core when it has none)
    float coreBgr[3] = {};    // mean colour of the stroke's core
    uint8_t paperBgr[3] = {}; // the paper around the strongest pixel // mean colour of the stroke's core
    float surround = 1;       // share of the pixels beside the stroke that have one flat colour
    YccColour surroundColour; // and that colour
    bool ink = false;         // kept as foreground
    bool drawing = false;     // line art of many colours, left in the background
};

// Blur and scanner optics lighten the rim of a stroke; its own colour is read from the pixels that
// stand out at least three quarters as much as its strongest one.
inline bool IsColourCore(int contrast, int strongest) {
    return contrast * 4 >= strongest * 3;
}

std::vector<StrokeComponent> AnalyseComponents(const ScanImage& scan, const BackgroundGrid& grid,
                                               const StrokeRuns& runs, const RunLabels& labels,
                                               const CompressorSettings& settings);

} // namespace colourclustering
