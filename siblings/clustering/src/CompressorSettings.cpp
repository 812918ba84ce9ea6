#include "CompressorSettings.h"

#include <algorithm>
#include <cmath>

namespace colourclustering {

CompressorSettings CompressorSettings::For(int sensitivity, int compressLevel, int dpi) {
    const float s = static_cast<float>(std::clamp(sensitivity, 0, 100)) / 100.0f;
    const int level = std::clamp(compressLevel, 0, 100);
    const float scale = static_cast<float>(dpi) / 300.0f;
    CompressorSettings settings;
    // About a twelfth of an inch: small enough that ink rarely covers half a cell, large enough
    // that the paper colour of a cell is measured on hundreds of pixels.
    settings.cellSize = std::clamp(static_cast<int>(std::lround(dpi / 12.0)), 8, 64);
    settings.sauvolaK = 0.5f - 0.4f * s;
    settings.noiseFactor = 4.0f - 2.0f * s;
    settings.minimumStrokeArea = std::max(2, static_cast<int>(std::lround(4.0f * scale * scale)));
    settings.solidBlobSide = std::max(8, dpi / 2);
    settings.lineArtSide = std::max(8, dpi / 3);
    settings.mergeDistance = 28.0f - 16.0f * s;
    settings.thinStroke = 3.0f * scale;
    // The background holds paper, tints and pictures, smooth once the ink is out: at the default
    // level a third of a 300 dpi scan's resolution, a quarter at 100, the full one at 0. Thin lines
    // of a drawing left in the background would fade at that resolution, so such a background takes
    // one step finer. Both factors follow the dpi: a 600 dpi scan gets the background of a 300 dpi one.
    const auto forDpi = [scale](int factorAt300) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(factorAt300) * scale)));
    };
    settings.backgroundFactor = forDpi(1 + (level * 3 + 50) / 100);
    settings.drawingFactor = forDpi(1 + level * 3 / 100);
    settings.rimWidth = std::max(1, static_cast<int>(std::lround(dpi / 150.0)));
    settings.coverRadius = std::max(1, static_cast<int>(std::lround(dpi / 100.0)));
    return settings;
}

} // namespace colourclustering
