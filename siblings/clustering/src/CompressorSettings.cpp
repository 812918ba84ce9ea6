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
    settings.backgroundFactor = 1 + level * 3 / 100;
    settings.rimWidth = std::max(1, static_cast<int>(std::lround(dpi / 150.0)));
    settings.coverRadius = std::max(1, static_cast<int>(std::lround(dpi / 100.0)));
    return settings;
}

} // namespace colourclustering
