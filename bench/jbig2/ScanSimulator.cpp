// Makes a bilevel "scan" of a clean 300 dpi grey rendering (ScanNoise.h: grain of sigma 34 grey levels,
// a blur of sigma 1 pixel, sensor noise of sigma 11; with "halftone", printed through a screen first):
//
//   jbig2_scan IN.pgm OUT.pbm OUT.tif SEED [halftone]
//
// SEED fixes the noise. OUT.tif is the same bitmap as an uncompressed MinIsWhite TIFF at 300 dpi (the
// input of tiffcp).
#include "NetpbmImage.h"
#include "ScanNoise.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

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
    jbig2bench::GreyPlane plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * size_t(width) + size_t(x)] = page.Luma(x, y);
    jbig2bench::ScanNoise noise;
    noise.halftone = argc > 5 && std::strcmp(argv[5], "halftone") == 0;
    const size_t stride = (size_t(width) + 7) / 8;
    const std::vector<uint8_t> bits = jbig2bench::scanBits(std::move(plane), width, height, noise,
                                                           uint32_t(std::strtoul(argv[4], nullptr, 10)));
    if (!writePbm(argv[2], bits, width, height) || !writeTiff(argv[3], bits, width, height, stride)) {
        std::fprintf(stderr, "jbig2_scan: cannot write the outputs\n");
        return 1;
    }
    return 0;
}
