/*
 * Converts sRGB channels to CIE L*a*b* by way of linear light and XYZ.
 */
#include "ColourMath.h"

#include <cmath>

namespace colourclustering {
namespace {

float SrgbToLinear(float channel) {
    // Channels are on the 0..255 scale but need not be whole numbers.
    const float c = channel / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LabCurve(float t) {
    constexpr float kEpsilon = 216.0f / 24389.0f;
    constexpr float kKappa = 24389.0f / 27.0f;
    // Both branches meet at kEpsilon, where each gives 6/29, so the curve has no step.
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0f) / 116.0f;
}

} // namespace

LabColour ToLab(float red, float green, float blue) {
    const float r = SrgbToLinear(red);
    const float g = SrgbToLinear(green);
    const float b = SrgbToLinear(blue);
    // Reference white D65.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    // These weights sum to 1, so white already has y = 1 and needs no division.
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = LabCurve(x);
    const float fy = LabCurve(y);
    const float fz = LabCurve(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

} // namespace colourclustering
