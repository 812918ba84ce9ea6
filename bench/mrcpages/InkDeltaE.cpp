/*
 * Finds stroke cores in the clean page, then looks at the same pixel positions in the scan and the
 * rendering and compares their colours in L*a*b*. A first pass marks dark pixels in a mask, a
 * second keeps those whose whole neighbourhood is marked and sorts them into black or coloured.
 * Black cores are reduced to one median colour per picture before the distance is taken, coloured
 * ones to the median of their own distances. The three pictures must be aligned at the top left
 * corner, since only the area they share is read.
 */
#include "InkDeltaE.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Lab = std::array<double, 3>;

// Undoes the sRGB transfer curve for a sample of 0 to 255. Samples up to 10 take the straight
// segment, as 10 / 255 = 0.039.
double Linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabCurve(double t) {
    // Both branches give 24 / 116 at the threshold, so the curve has no jump there.
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

Lab ToLab(double r, double g, double b) {
    const double lr = Linear(r), lg = Linear(g), lb = Linear(b);
    const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047;
    const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
    const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Sample(const NetpbmImage& image, int x, int y, int channel) {
    // A grey picture serves its one sample as red, green and blue, which leaves its chroma near 0.
    const int c = image.channels == 1 ? 0 : channel;
    return image.samples[(static_cast<size_t>(y) * image.width + x) * image.channels + c];
}

Lab PixelLab(const NetpbmImage& image, int x, int y) {
    return ToLab(Sample(image, x, y, 0), Sample(image, x, y, 1), Sample(image, x, y, 2));
}

double Distance(const Lab& a, const Lab& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Reorders the caller's vector. An even count yields the upper middle value: {1, 2, 3, 4} gives 3.
double Median(std::vector<double>& values) {
    if (values.empty()) {
        return 0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

InkDeltaE MeasureInk(const NetpbmImage& clean, const NetpbmImage& scan, const NetpbmImage& rendered) {
    const int width = std::min({clean.width, scan.width, rendered.width});
    const int height = std::min({clean.height, scan.height, rendered.height});
    // Ink: clearly darker than white paper in the clean page.
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ink[static_cast<size_t>(y) * width + x] = clean.Luma(x, y) < 160;
        }
    }
    constexpr int kErosion = 1;
    std::vector<double> colour;
    std::array<std::vector<double>, 3> scanBlack, renderedBlack;
    // The border is left out so that the neighbour lookups stay inside the mask.
    for (int y = kErosion; y < height - kErosion; ++y) {
        for (int x = kErosion; x < width - kErosion; ++x) {
            bool core = true;
            for (int dy = -kErosion; dy <= kErosion && core; ++dy) {
                for (int dx = -kErosion; dx <= kErosion && core; ++dx) {
                    core = ink[static_cast<size_t>(y + dy) * width + x + dx] != 0;
                }
            }
            if (!core) {
                continue;
            }
            const Lab source = PixelLab(clean, x, y);
            const Lab seen = PixelLab(scan, x, y), shown = PixelLab(rendered, x, y);
            // The clean page alone decides the class, so tint or grain in the scan cannot move a
            // pixel between the lists.
            if (std::hypot(source[1], source[2]) > 20) {
                colour.push_back(Distance(seen, shown));
            } else {
                for (int c = 0; c < 3; ++c) {
                    scanBlack[c].push_back(seen[c]);
                    renderedBlack[c].push_back(shown[c]);
                }
            }
        }
    }
    InkDeltaE result;
    result.blackPixels = scanBlack[0].size();
    result.colourPixels = colour.size();
    Lab scanInk{}, renderedInk{};
    for (int c = 0; c < 3; ++c) {
        // L*, a* and b* get separate medians. Without black cores both inks stay 0 and so does the
        // distance; blackPixels tells that from a perfect match.
        scanInk[c] = Median(scanBlack[c]);
        renderedInk[c] = Median(renderedBlack[c]);
    }
    result.black = Distance(scanInk, renderedInk);
    result.colour = Median(colour);
    result.scanBlackLightness = scanInk[0];
    result.renderedBlackLightness = renderedInk[0];
    return result;
}
