/*
 * Computes SSIM per pixel from local means, variances and covariance, then averages it. The two
 * luma planes, their squares and their product each get the same Gaussian blur, which turns them
 * into weighted local averages. Pixels are paired from the top left corner, so surplus columns or
 * rows of the larger picture are ignored.
 */
#include "Ssim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kRadius = 5;

using Plane = std::vector<float>;

std::array<float, 2 * kRadius + 1> GaussianWeights() {
    std::array<float, 2 * kRadius + 1> weights{};
    float total = 0;
    for (int i = -kRadius; i <= kRadius; ++i) {
        weights[i + kRadius] = std::exp(-static_cast<float>(i * i) / (2 * 1.5f * 1.5f));
        total += weights[i + kRadius];
    }
    // Weights that add up to 1 keep a flat area at its own value; otherwise the variances derived
    // from the blurred planes would be wrong.
    for (float& w : weights) {
        w /= total;
    }
    return weights;
}

// Separable Gaussian blur with clamped edges.
Plane Blur(const Plane& plane, int width, int height) {
    // Computed on the first call and shared by later ones.
    static const auto weights = GaussianWeights();
    Plane across(plane.size()), result(plane.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int i = -kRadius; i <= kRadius; ++i) {
                // At x = 0 the six taps from -5 to 0 all read column 0, so the weights still add
                // up to 1 at the edge.
                sum += weights[i + kRadius] *
                       plane[static_cast<size_t>(y) * width + std::clamp(x + i, 0, width - 1)];
            }
            across[static_cast<size_t>(y) * width + x] = sum;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int i = -kRadius; i <= kRadius; ++i) {
                // The second pass reads the finished first one; together they equal an 11 by 11
                // window for 22 products per pixel instead of 121.
                sum += weights[i + kRadius] *
                       across[static_cast<size_t>(std::clamp(y + i, 0, height - 1)) * width + x];
            }
            result[static_cast<size_t>(y) * width + x] = sum;
        }
    }
    return result;
}

} // namespace

double MeanSsim(const NetpbmImage& a, const NetpbmImage& b) {
    const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    const size_t count = static_cast<size_t>(width) * height;
    Plane pa(count), pb(count), aa(count), bb(count), ab(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            pa[i] = a.Luma(x, y);
            pb[i] = b.Luma(x, y);
            aa[i] = pa[i] * pa[i];
            bb[i] = pb[i] * pb[i];
            ab[i] = pa[i] * pb[i];
        }
    }
    const Plane ma = Blur(pa, width, height), mb = Blur(pb, width, height);
    const Plane saa = Blur(aa, width, height), sbb = Blur(bb, width, height), sab = Blur(ab, width, height);
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        const double mx = ma[i], my = mb[i];
        // Variance is the mean of the squares minus the square of the mean, and covariance follows
        // the same pattern.
        const double vx = saa[i] - mx * mx, vy = sbb[i] - my * my, cov = sab[i] - mx * my;
        // c1 and c2 keep the division defined where both pictures are black or flat. Equal
        // pictures score 1.
        total += ((2 * mx * my + c1) * (2 * cov + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
    }
    return count ? total / static_cast<double>(count) : 0.0;
}
