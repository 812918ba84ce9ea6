// Binary PGM/PPM pictures (as pdftoppm, ddjvu and tesseract exchange them) held as 8-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetpbmImage {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 for P5 grey, 3 for P6 RGB
    std::vector<uint8_t> samples;

    uint8_t Luma(int x, int y) const;
};

// Reads P5 or P6 with a maximum of 255; false on anything else or short data.
bool ReadNetpbm(const std::string& path, NetpbmImage& image);
bool WriteNetpbm(const std::string& path, const NetpbmImage& image);
// Writes a P4 bitmap: black where luma is below threshold.
bool WriteThresholdedPbm(const std::string& path, const NetpbmImage& image, int threshold);
NetpbmImage ToGrey(const NetpbmImage& image);
// Box-filter reduction by an integer factor (the last partial cells average what they cover).
NetpbmImage Shrink(const NetpbmImage& image, int factor);
// The part of the picture inside the box, clipped to the picture.
NetpbmImage Crop(const NetpbmImage& image, int x, int y, int width, int height);
