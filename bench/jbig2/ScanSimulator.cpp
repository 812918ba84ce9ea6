// Makes a bilevel "scan" of a clean 300 dpi grey rendering, the way a document scanner in black and
// white mode sees the printed page:
//
//   jbig2_scan IN.pgm OUT.pbm OUT.tif SEED [halftone]
//
// 1. halftone: the page is first printed through a clustered-dot screen (45 degrees, 6 pixels a cell,
//    about 70 lines per inch), so grey pictures become dots;
// 2. ink and paper grain (independent noise before the optics, sigma 34 grey levels);
// 3. the scanner's optics: a Gaussian blur of sigma 1 pixel;
// 4. sensor noise (sigma 11) and a cut at half grey.
// Two copies of one glyph then differ along their edges like on a real scan. SEED fixes the noise.
// OUT.tif is the same bitmap as an uncompressed MinIsWhite TIFF at 300 dpi (the input of tiffcp).
#include "NetpbmImage.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kGrain = 34, kBlur = 1.0, kSensorNoise = 11;
constexpr int kCell = 6;

using Plane = std::vector<float>;

// The threshold of a clustered-dot screen turned by 45 degrees: dots grow from the cell centres.
float screenThreshold(int x, int y) {
    const double u = (x + y) * M_SQRT1_2 / kCell, v = (x - y) * M_SQRT1_2 / kCell;
    const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
    const double spot =
        (std::cos(2 * M_PI * du) + std::cos(2 * M_PI * dv)) / 4 + 0.5; // 0..1, 1 at the centre
    return float(255 * (1 - spot));
}

void screen(Plane& plane, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float& value = plane[size_t(y) * size_t(width) + size_t(x)];
            value = value < screenThreshold(x, y) ? 0.f : 255.f;
        }
}

void addNoise(Plane& plane, double sigma, std::mt19937& random) {
    std::normal_distribution<float> noise(0.f, float(sigma));
    for (float& value : plane)
        value += noise(random);
}

// Separable Gaussian blur; samples beyond the edge repeat the edge.
void blur(Plane& plane, int width, int height, double sigma) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    for (float& k : kernel)
        k /= sum;
    Plane out(plane.size());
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

// Packed rows, most significant bit first, 1 = black.
std::vector<uint8_t> cut(const Plane& plane, int width, int height, size_t stride) {
    std::vector<uint8_t> bits(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (plane[size_t(y) * size_t(width) + size_t(x)] < 128)
                bits[size_t(y) * stride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

bool writePbm(const std::string& path, const std::vector<uint8_t>& bits, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << width << ' ' << height << '\n';
    out.write(reinterpret_cast<const char*>(bits.data()), std::streamsize(bits.size()));
    return bool(out);
}

bool writeTiff(const std::string& path, const std::vector<uint8_t>& bits, int width, int height,
               size_t stride) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    bool ok = true;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < height && ok; ++y) {
        std::memcpy(row.data(), bits.data() + size_t(y) * stride, stride);
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: jbig2_scan IN.pgm OUT.pbm OUT.tif SEED [halftone]\n");
        return 2;
    }
    NetpbmImage page;
    if (!ReadNetpbm(argv[1], page)) {
        std::fprintf(stderr, "jbig2_scan: cannot read %s\n", argv[1]);
        return 1;
    }
    const int width = page.width, height = page.height;
    Plane plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * size_t(width) + size_t(x)] = page.Luma(x, y);
    std::mt19937 random(uint32_t(std::strtoul(argv[4], nullptr, 10)));
    if (argc > 5 && std::strcmp(argv[5], "halftone") == 0)
        screen(plane, width, height);
    addNoise(plane, kGrain, random);
    blur(plane, width, height, kBlur);
    addNoise(plane, kSensorNoise, random);
    const size_t stride = (size_t(width) + 7) / 8;
    const std::vector<uint8_t> bits = cut(plane, width, height, stride);
    if (!writePbm(argv[2], bits, width, height) || !writeTiff(argv[3], bits, width, height, stride)) {
        std::fprintf(stderr, "jbig2_scan: cannot write the outputs\n");
        return 1;
    }
    return 0;
}
