// The synthetic pages the tests run the compressor on, and measures of how well layers match them.
#pragma once

#include "CompressorModule.h"
#include "LayerCollector.h"
#include "ScanCanvas.h"

namespace clusteringtest {

// The compressor under test and the fixed-layer stand-in, loaded once per test program.
const CompressorModule& RealCompressor();
const CompressorModule& FixtureCompressor();

// Mixed page, 900 x 700 at 300 dpi on cream paper: black (ink 1), red (ink 2) and blue (ink 3) text
// lines, light text (ink 4) on a dark blue band, and a photo; with noise and blur.
struct MixedPage {
    static constexpr Rgb kPaper{244, 238, 222};
    static constexpr Rgb kBlack{25, 25, 30};
    static constexpr Rgb kRed{190, 30, 40};
    static constexpr Rgb kBlue{30, 50, 160};
    static constexpr Rgb kLight{245, 245, 240};
    static constexpr Rgb kBand{35, 40, 95};
    static constexpr Box kBandBox{30, 330, 440, 110};
    static constexpr Box kPhotoBox{520, 300, 330, 300};
    static ScanCanvas Make();
};

// Black text on white, 400 x 300 at 300 dpi, light noise: the common case for layout tests.
ScanCanvas MakeTextPage();

// Share of the pixels of ink `inkId` that some foreground layer covers.
double InkRecall(const ScanCanvas& canvas, const std::vector<int>& coverage, uint8_t inkId);
// Share of covered pixels farther than `margin` pixels from any ink.
double StrayCoverage(const ScanCanvas& canvas, const std::vector<int>& coverage, int margin);
// The foreground layer (1-based) covering most pixels of ink `inkId`; 0 when none does.
int MainLayerOf(const ScanCanvas& canvas, const std::vector<int>& coverage, uint8_t inkId);
int MaxChannelDifference(int r, int g, int b, Rgb reference);

} // namespace clusteringtest
