#pragma once

#include "TestSupport.h"

#include <string>
#include <vector>

namespace kimgtest {

// Image files made in the test with the codec libraries themselves (or by hand where a library cannot
// write the variant), so that no binary fixture lives in the repository.

// A test picture: colour gradients with a few hard edges, width x height, BGR rows top first.
std::vector<Bytes> gradientBgr(int width, int height);

// restarts: baseline with a restart marker after every row of MCUs.
enum class JpegKind { baseline, progressive, grey, cmyk, restarts };
Bytes makeJpeg(const std::vector<Bytes>& bgrRows, int width, int height, JpegKind kind, int quality = 92);
// EXIF data (a TIFF structure: orientation, 200 dpi), and a JPEG with it in an APP1 segment and a JFIF
// segment without density.
Bytes exifBlock(int orientation);
Bytes withExif(const Bytes& jpeg, int orientation);
// TurboJPEG's blue, green, red pixels of a JPEG as stored (not turned by its EXIF orientation), rows
// top first without padding.
Bytes decodeJpegBgr(const Bytes& jpeg, int& width, int& height, int& subsampling);
// Sets the JFIF density of a JPEG (units 1 = dpi).
Bytes withJfifDensity(Bytes jpeg, int units, int x, int y);

struct PngChunk {
    std::string type;
    Bytes data;
};
// A PNG from raw scanlines (filter byte 0 added here), with extra chunks before IDAT.
Bytes makePng(int width, int height, int bitDepth, int colourType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& chunks = {});
PngChunk physChunk(uint32_t xPerMetre, uint32_t yPerMetre);

// BMP with the given header fields; rows as stored in the DIB order given.
struct BmpSpec {
    int width = 0, height = 0, bitCount = 24;
    uint32_t compression = 0;
    bool topDown = false;
    std::vector<Colour> palette;
    uint32_t xPerMetre = 0, yPerMetre = 0;
    std::vector<uint32_t> masks; // BI_BITFIELDS masks
};
Bytes makeBmp(const BmpSpec& spec, const Bytes& pixelData);
// Uncompressed pixel data for rows top first (padded to 4 bytes, stored bottom-up unless topDown).
Bytes bmpPixels(const BmpSpec& spec, const std::vector<Bytes>& rowsTopFirst);

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    int transparent = -1;
    int disposal = 0;
};
Bytes makeGif(int screenWidth, int screenHeight, const std::vector<Colour>& palette,
              const std::vector<GifFrame>& frames);

Bytes makeWebp(const std::vector<Bytes>& bgrRows, int width, int height, bool lossless, int alpha = 255);
// A simple WebP file made an extended one with an EXIF chunk.
Bytes withWebpExif(const Bytes& webp, const Bytes& exif, int width, int height);

struct TiffPage {
    int width = 0, height = 0;
    uint16_t bitsPerSample = 8, samplesPerPixel = 1, photometric = 1, compression = 1;
    std::vector<Bytes> rows;         // raw scanlines top first
    std::vector<uint16_t> colourMap; // red, green, blue, 1 << bits entries each
    float xResolution = 0, yResolution = 0;
    uint16_t resolutionUnit = 2;
    uint32_t subfileType = 0; // NewSubfileType: 1 reduced resolution, 4 transparency mask
    uint16_t extraSample = 0; // the type of one extra sample (1 associated, 2 unassociated alpha); 0: none
    uint16_t orientation = 1;
};
Bytes makeTiff(const std::vector<TiffPage>& pages);

// Helpers for building rows.
std::vector<Bytes> bgrToRgbRows(const std::vector<Bytes>& bgrRows);

} // namespace kimgtest
