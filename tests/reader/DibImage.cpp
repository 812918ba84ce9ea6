/*
 * Brings packed DIBs and binary PNM files into one layout, top-down samples without row padding,
 * so that Compare can take them sample by sample. DibToRaster relies on the stride and row data
 * that ParseDib has checked, so it needs an image that parsed.
 */
#include "DibImage.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace readertest {
namespace {

// The top byte is made unsigned first, as 0x80 or more shifted by 24 would overflow an int.
uint32_t Read32(const unsigned char* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

uint16_t Read16(const unsigned char* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

} // namespace

bool ParseDib(const unsigned char* bytes, size_t size, DibImage& image) {
    if (size < 40 || Read32(bytes) != 40 || Read16(bytes + 12) != 1 || Read32(bytes + 16) != 0) {
        return false;
    }
    image.width = static_cast<int>(Read32(bytes + 4));
    image.height = static_cast<int>(Read32(bytes + 8));
    image.bitsPerPixel = Read16(bytes + 14);
    image.pixelsPerMetre = static_cast<int32_t>(Read32(bytes + 24));
    image.paletteEntries = static_cast<int>(Read32(bytes + 32));
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 units, so 16 bytes.
    image.rowBytes = ((static_cast<size_t>(image.width) * image.bitsPerPixel + 31) / 32) * 4;
    size_t paletteBytes = 4 * static_cast<size_t>(image.paletteEntries);
    // Both sizes must match exactly, so trailing bytes fail too.
    if (Read32(bytes + 20) != image.rowBytes * image.height ||
        size != 40 + paletteBytes + image.rowBytes * image.height) {
        return false;
    }
    image.palette.assign(bytes + 40, bytes + 40 + paletteBytes);
    image.rows.assign(bytes + 40 + paletteBytes, bytes + size);
    return true;
}

Raster DibToRaster(const DibImage& image) {
    Raster raster;
    raster.width = image.width;
    raster.height = image.height;
    raster.components = image.bitsPerPixel == 8 ? 1 : 3;
    int step = image.bitsPerPixel / 8;
    for (int y = image.height - 1; y >= 0; --y) {
        const unsigned char* row = image.rows.data() + image.rowBytes * y;
        for (int x = 0; x < image.width; ++x) {
            if (raster.components == 1) {
                // The stored byte is taken as the grey level; the palette is not consulted.
                raster.samples.push_back(row[x]);
            } else {
                // Stored order is B G R; at 32 bits pixel 1 reads bytes 6, 5 and 4 and skips 7.
                raster.samples.push_back(row[step * x + 2]);
                raster.samples.push_back(row[step * x + 1]);
                raster.samples.push_back(row[step * x]);
            }
        }
    }
    return raster;
}

bool ReadPnm(const std::string& path, Raster& raster) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> raster.width >> raster.height >> maxValue;
    if (!in || (magic != "P5" && magic != "P6") || maxValue != 255) {
        return false;
    }
    // Takes the single whitespace byte after the maximum; the samples start right behind it.
    in.get();
    raster.components = magic == "P5" ? 1 : 3;
    raster.samples.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return raster.samples.size() == static_cast<size_t>(raster.width) * raster.height * raster.components;
}

Difference Compare(const Raster& a, const Raster& b) {
    Difference difference;
    size_t differing = 0;
    for (size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i) {
        int delta = std::abs(a.samples[i] - b.samples[i]);
        difference.largest = std::max(difference.largest, delta);
        differing += delta != 0 ? 1 : 0;
    }
    // The share is of a's samples, so 3 differing out of 12 give 0.25; an empty a gives 0.
    difference.differingShare = a.samples.empty() ? 0 : static_cast<double>(differing) / a.samples.size();
    return difference;
}

} // namespace readertest
