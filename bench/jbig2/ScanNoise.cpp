/*
 * Turns a clean grey plane into a noisy bilevel scan. scanBits runs the optional screen, grain,
 * blur, sensor noise and cut in that order over one plane, each stage working on the previous
 * one's result. The order shapes the noise: grain is smoothed by the blur, while sensor noise
 * stays sharp.
 */
#include "ScanNoise.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace jbig2bench {
namespace {

constexpr int kScreenCell = 6;

// The threshold of a clustered-dot screen turned by 45 degrees: dots grow from the cell centres.
float screenThreshold(int x, int y) {
    // Dividing x + y and x - y by the square root of 2 turns the axes by 45 degrees; kScreenCell
    // then makes one unit a cell.
    const double u = (x + y) * M_SQRT1_2 / kScreenCell, v = (x - y) * M_SQRT1_2 / kScreenCell;
    const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
    const double spot = (std::cos(2 * M_PI * du) + std::cos(2 * M_PI * dv)) / 4 + 0.5; // 1 at the centre
    return float(255 * (1 - spot));
}

void screen(GreyPlane& plane, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float& value = plane[size_t(y) * size_t(width) + size_t(x)];
            // The threshold does not exceed 255, so blank paper stays white.
            value = value < screenThreshold(x, y) ? 0.f : 255.f;
        }
}

// Sums are not clamped, so samples may leave 0..255 until the final cut.
void addNoise(GreyPlane& plane, double sigma, std::mt19937& random) {
    std::normal_distribution<float> noise(0.f, float(sigma));
    for (float& value : plane)
        value += noise(random);
}

// Separable Gaussian blur; samples beyond the edge repeat the edge.
void blur(GreyPlane& plane, int width, int height, double sigma) {
    // Three sigmas hold nearly all the weight; sigma 1 gives radius 3 and seven taps.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // Weights summing to 1 keep flat areas at their level.
    for (float& k : kernel)
        k /= sum;
    GreyPlane out(plane.size());
    // `step` separates samples along a line and `lineStep` the lines, so one lambda serves rows
    // and columns. The swap hands the first pass's output to the second.
    auto pass = [&](int count, int lines, size_t step, size_t lineStep) {
        for (int line = 0; line < lines; ++line)
            for (int i = 0; i < count; ++i) {
                float value = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int at = std::min(count - 1, std::max(0, i + k));
                    value += kernel[size_t(k + radius)] * plane[size_t(line) * lineStep + size_t(at) * step];
                }
                out[size_t(line) * lineStep + size_t(i) * step] = value;
            }
        plane.swap(out);
    };
    pass(width, height, 1, size_t(width));
    pass(height, width, size_t(width), 1);
}

} // namespace

std::vector<uint8_t> scanBits(GreyPlane grey, int width, int height, const ScanNoise& noise, uint32_t seed) {
    // Both noise stages draw from this generator in turn, so the sensor noise depends on the grain
    // drawn before it.
    std::mt19937 random(seed);
    if (noise.halftone)
        screen(grey, width, height);
    addNoise(grey, noise.grain, random);
    if (noise.blur > 0)
        blur(grey, width, height, noise.blur);
    addNoise(grey, noise.sensor, random);
    const size_t stride = (size_t(width) + 7) / 8;
    std::vector<uint8_t> bits(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * size_t(width) + size_t(x)] < 128)
                bits[size_t(y) * stride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

} // namespace jbig2bench
