// Reading back the packed DIBs the library delivers, and PNM files of the reference renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace readertest {

struct DibImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int32_t pixelsPerMetre = 0;
    int paletteEntries = 0;
    std::vector<unsigned char> palette; // B G R 0 per entry
    std::vector<unsigned char> rows;    // as stored: bottom-up, padded
    size_t rowBytes = 0;
};

// False when the bytes are not a well-formed packed DIB.
bool ParseDib(const unsigned char* bytes, size_t size, DibImage& image);

// Top-down, tightly packed samples (1 per pixel for grey, 3 RGB for colour).
struct Raster {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> samples;
};

// A DIB of 8, 24 or 32 bits as a grey or RGB raster (alpha dropped).
Raster DibToRaster(const DibImage& image);
// A binary PGM (P5) or PPM (P6) file.
bool ReadPnm(const std::string& path, Raster& raster);

struct Difference {
    int largest = 0;
    double differingShare = 0; // share of samples that differ at all
};
Difference Compare(const Raster& a, const Raster& b);

} // namespace readertest
